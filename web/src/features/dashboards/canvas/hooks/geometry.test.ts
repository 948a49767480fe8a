// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { edgeSides, elbowPoints, elbowPath, resizeNode, sidePoint, zoomAt, type Handle } from './geometry';
import { ZOOM_MAX, ZOOM_MIN, makeNode, type CanvasNode } from './model';

const box = (x: number, y: number, width = 100, height = 100) => ({ x, y, width, height });

describe('edge sides', () => {
  it.each([
    ['a node to the right and 10 units lower', box(300, 10), 'right', 'left'],
    ['a node straight below', box(0, 300), 'bottom', 'top'],
    ['a node to the left', box(-300, 0), 'left', 'right'],
    ['a node straight above', box(0, -300), 'top', 'bottom'],
    ['a node as far right as down', box(200, 200), 'bottom', 'top'],
  ])('%s is joined %s to %s', (_label, target, fromSide, toSide) => {
    expect(edgeSides(box(0, 0), target)).toEqual({ fromSide, toSide });
  });

  it('puts each side point in the middle of its side', () => {
    const rect = box(10, 20, 300, 200);
    expect([
      sidePoint(rect, 'top'),
      sidePoint(rect, 'right'),
      sidePoint(rect, 'bottom'),
      sidePoint(rect, 'left'),
    ]).toEqual([
      { x: 160, y: 20 },
      { x: 310, y: 120 },
      { x: 160, y: 220 },
      { x: 10, y: 120 },
    ]);
  });
});

describe('elbows', () => {
  const p1 = { x: 0, y: 0 };
  const p2 = { x: 100, y: 60 };
  it.each([
    ['horizontal sides', 'right', 'left', [p1, { x: 50, y: 0 }, { x: 50, y: 60 }, p2]],
    ['mixed sides', 'right', 'top', [p1, { x: 50, y: 0 }, { x: 50, y: 60 }, p2]],
    ['vertical sides', 'bottom', 'top', [p1, { x: 0, y: 30 }, { x: 100, y: 30 }, p2]],
  ] as const)('runs through the middle for %s', (_label, s1, s2, points) => {
    expect(elbowPoints(p1, s1, p2, s2)).toEqual(points);
  });

  it('draws the path shifted into the edge layer', () => {
    expect(elbowPath(p1, 'right', p2, 'left')).toBe('M 2000 2000 L 2050 2000 L 2050 2060 L 2100 2060');
  });
});

describe('resizing a node', () => {
  const image: CanvasNode = { ...makeNode('media', 0, 0, 'n1'), width: 400, height: 257, aspectRatio: 1600 / 900 };
  it.each([
    ['width 200 keeps the picture’s shape', 'e', 200 - 400, 145, 200],
    ['width 150', 'e', 150 - 400, 116, 150],
    ['a width under the minimum stops at 150', 'e', -1000, 116, 150],
  ] as const)('media: %s', (_label, handle, dx, height, width) => {
    expect(resizeNode(image, handle, dx, 0)).toMatchObject({ width, height });
  });

  it('gives a wide picture the smallest height and the width for it', () => {
    const wide = { ...image, aspectRatio: 3 };
    expect(resizeNode(wide, 'e', 150 - 400, 0)).toMatchObject({ height: 112, width: 240 });
  });

  it('stops a file node at the height its items need', () => {
    const file = {
      ...makeNode('file', 0, 0, 'f'),
      height: 300,
      items: [1, 2, 3].map((i) => ({ id: `i${i}`, source: 'upload' as const, name: `${i}` })),
    };
    expect(resizeNode(file, 's', 0, -1000).height).toBe(187);
    expect(resizeNode({ ...file, items: [] }, 's', 0, -1000).height).toBe(100);
  });

  it.each<[Handle, number, number, object]>([
    ['e', 50, 50, { x: 0, y: 0, width: 350, height: 200 }],
    ['w', 50, 0, { x: 50, y: 0, width: 250, height: 200 }],
    ['w', 500, 0, { x: 150, y: 0, width: 150, height: 200 }],
    ['n', 0, 150, { x: 0, y: 120, width: 300, height: 80 }],
    ['se', 10, 20, { x: 0, y: 0, width: 310, height: 220 }],
    ['nw', -10, -20, { x: -10, y: -20, width: 310, height: 220 }],
  ])('a text node dragged by its %s handle (%d, %d) keeps the opposite edges', (handle, dx, dy, rect) => {
    expect(resizeNode(makeNode('text', 0, 0, 't'), handle, dx, dy)).toEqual(rect);
  });
});

describe('wheel zoom', () => {
  // A small seeded generator, so a failure can be replayed.
  function random(seed: number) {
    let state = seed;
    return () => {
      state = (state * 1103515245 + 12345) % 2147483648;
      return state / 2147483648;
    };
  }

  it('keeps the canvas point under the pointer fixed and the zoom within its limits', () => {
    const next = random(7);
    for (let run = 0; run < 60; run++) {
      let view = {
        pan: { x: next() * 2000 - 1000, y: next() * 2000 - 1000 },
        zoom: ZOOM_MIN + next() * (ZOOM_MAX - ZOOM_MIN),
      };
      const pointer = { x: next() * 1200, y: next() * 800 };
      for (let step = 0; step < 40; step++) {
        const before = { x: (pointer.x - view.pan.x) / view.zoom, y: (pointer.y - view.pan.y) / view.zoom };
        view = zoomAt(view, pointer, next() < 0.5 ? 0.97 : 1.03);
        expect(view.zoom).toBeGreaterThanOrEqual(ZOOM_MIN);
        expect(view.zoom).toBeLessThanOrEqual(ZOOM_MAX);
        expect(view.pan.x + before.x * view.zoom).toBeCloseTo(pointer.x, 6);
        expect(view.pan.y + before.y * view.zoom).toBeCloseTo(pointer.y, 6);
      }
    }
  });
});
