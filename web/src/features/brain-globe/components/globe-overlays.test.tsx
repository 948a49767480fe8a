// The layers over the globe, fed a frame by hand: the input area's drags,
// clicks, wheel and keys; the labels placed, packed and clicked; the hover card.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { ManualClock } from '../../../test/fakes';
import type { ProjectedNode } from '../../../lib/memory/globe/orbit';
import { buildGlobeData } from '../../../lib/memory/globe/runtime';
import { NO_HIGHLIGHT, styleOf } from '../../../lib/memory/globe/style';
import type { GraphNode } from '../../../lib/memory/model';
import { graphNode } from '../../../lib/memory/test-nodes';
import { resetBrainFocusStore, useBrainFocusStore } from '../../../stores/brain-focus-store';
import { resetGlobeControl, useGlobeControl } from '../hooks/globe-control';
import { GlobeView } from '../hooks/globe-view';
import { compassPlace } from './globe-compass';
import { GlobeInteraction } from './globe-interaction';
import { GlobeLabels } from './globe-labels';
import { HoverCard } from './hover-card';

afterEach(() => {
  cleanup();
  resetGlobeControl();
  resetBrainFocusStore();
});

const DAY = 86_400_000;
const plan = graphNode({ id: 'm-q3', label: 'Q3 plan', created_at: new Date(3 * DAY).toISOString() });
const maya = graphNode({ id: 'p-maya', type: 'person', label: 'Maya Chen' });

/** A view whose last frame shows `nodes` at the given window points, all labelled. */
function viewOf(nodes: readonly GraphNode[], at: readonly ProjectedNode[], now = 0) {
  const data = buildGlobeData(nodes, [], 0);
  const input = { selected: null, hovered: null, highlight: NO_HIGHLIGHT, showAllLabels: true, emphasis: null };
  const view = new GlobeView();
  view.setModel({ data, style: styleOf(data, input) });
  view.publish({ nodes: at, anchor: { x: 500, y: 400 }, compass: [], now, moving: false, canvasHeight: 800 });
  return view;
}

const requests = () => useGlobeControl.getState().requests;
const kinds = () => requests().map((r) => r.kind);

describe('the globe input area', () => {
  const area = () =>
    screen.getByRole('group', { name: 'Her brain — drag to orbit, shift drag to pan, scroll to zoom' });
  const press = (x: number, y: number, init: Partial<PointerEventInit> = {}) =>
    fireEvent.pointerDown(area(), { clientX: x, clientY: y, button: 0, pointerId: 1, ...init });
  const moveTo = (x: number, y: number) => fireEvent.pointerMove(area(), { clientX: x, clientY: y, pointerId: 1 });
  const release = (x: number, y: number, init: Partial<PointerEventInit> = {}) =>
    fireEvent.pointerUp(area(), { clientX: x, clientY: y, button: 0, pointerId: 1, ...init });

  it.each([
    [3, 'picks the node under it', 'm-q3', []],
    [5, 'orbits and picks nothing', null, ['orbit']],
  ])('a press that moves %i px %s', (px, _, picked, moves) => {
    render(<GlobeInteraction view={viewOf([plan], [{ x: 200, y: 200, depth: 5, radius: 8 }])} />);
    press(200, 200);
    expect(area()).toHaveFocus();
    moveTo(200 + px, 200);
    release(200 + px, 200);
    expect(useBrainFocusStore.getState().selected?.id ?? null).toBe(picked);
    expect(useBrainFocusStore.getState().cardOpen).toBe(picked !== null);
    expect(kinds().filter((k) => k !== 'touch')).toEqual(moves);
  });

  it('clears the selection on a click that misses, and pans for Shift, another button or the pan mode', () => {
    render(<GlobeInteraction view={viewOf([plan], [{ x: 200, y: 200, depth: 5, radius: 8 }])} />);
    useBrainFocusStore.getState().selectNode(plan);
    press(600, 600);
    release(600, 600);
    expect(useBrainFocusStore.getState().selected).toBeNull();
    for (const init of [{ shiftKey: true }, { button: 2 }]) {
      press(200, 200, init);
      moveTo(220, 190);
      release(220, 190, init);
    }
    act(() => useGlobeControl.getState().setMode('pan'));
    press(200, 200);
    moveTo(180, 200);
    release(180, 200);
    const pans = requests().filter((r) => r.kind === 'pan');
    expect(pans).toEqual([
      { kind: 'pan', dx: 20, dy: -10 },
      { kind: 'pan', dx: 20, dy: -10 },
      { kind: 'pan', dx: -20, dy: 0 },
    ]);
    // The right button's release picks nothing, though it did not move far.
    expect(useBrainFocusStore.getState().selected).toBeNull();
  });

  it('hovers the node under a free pointer, and nothing once the pointer leaves', () => {
    render(<GlobeInteraction view={viewOf([plan], [{ x: 200, y: 200, depth: 5, radius: 8 }])} />);
    moveTo(205, 203);
    expect(useGlobeControl.getState().hovered).toBe('m-q3');
    moveTo(300, 300);
    expect(useGlobeControl.getState().hovered).toBeNull();
    moveTo(200, 200);
    fireEvent.pointerLeave(area());
    expect(useGlobeControl.getState().hovered).toBeNull();
  });

  it('takes the wheel whole, in pixels: lines × 16, pages × the canvas height, at most 300', () => {
    render(<GlobeInteraction view={viewOf([plan], [{ x: 200, y: 200, depth: 5, radius: 8 }])} />);
    const spins = [
      { deltaY: 5, deltaMode: 1 },
      { deltaY: -1, deltaMode: 2 },
      { deltaY: 120, deltaMode: 0 },
    ].map((init) => fireEvent.wheel(area(), init));
    expect(spins).toEqual([false, false, false]);
    expect(requests()).toEqual([
      { kind: 'wheel', pixels: 80 },
      { kind: 'wheel', pixels: -300 },
      { kind: 'wheel', pixels: 120 },
    ]);
  });

  it('turns, zooms and resets by keys, counts every key as input, and keeps the context menu away', () => {
    render(<GlobeInteraction view={viewOf([plan], [])} />);
    const typed = ['ArrowLeft', 'ArrowDown', '+', '=', '-', 'R', 'x'].map((key) => fireEvent.keyDown(area(), { key }));
    expect(typed).toEqual([false, false, false, false, false, false, true]);
    expect(requests().filter((r) => r.kind !== 'touch')).toEqual([
      { kind: 'orbit', dx: -40, dy: 0 },
      { kind: 'orbit', dx: 0, dy: 40 },
      { kind: 'zoom', factor: 1.15 },
      { kind: 'zoom', factor: 1.15 },
      { kind: 'zoom', factor: 1 / 1.15 },
      { kind: 'reset' },
    ]);
    expect(kinds().filter((k) => k === 'touch')).toHaveLength(7);
    expect(fireEvent.contextMenu(area())).toBe(false);
  });
});

describe('the labels over the globe', () => {
  const shown = () =>
    screen
      .getAllByRole('button', { hidden: true })
      .filter((b) => b.style.visibility === 'visible')
      .map((b) => b.getAttribute('aria-label'));

  it('stand above their nodes, hide a crowding one unless all labels are on, and pick on a click', () => {
    // Two nodes 20 px apart: their boxes overlap.
    const view = viewOf(
      [plan, maya],
      [
        { x: 600, y: 400, depth: 5, radius: 8 },
        { x: 620, y: 405, depth: 5, radius: 4 },
      ],
    );
    render(<GlobeLabels view={view} />);
    const label = screen.getByRole('button', { name: 'Open Q3 plan', hidden: true });
    // Unmeasured in this page: 128 px wide, its bottom round(8 + 12) px above the node.
    expect(label.style.transform).toBe(`translate(${600 - 64}px, ${400 - 20 - 22}px)`);
    expect(shown()).toHaveLength(1);
    act(() => useBrainFocusStore.getState().toggleAllLabels());
    act(() => view.publish({ ...view.frame!, now: 200 }));
    expect(shown()).toEqual(['Open Q3 plan', 'Open Maya Chen']);
    fireEvent.click(screen.getByRole('button', { name: 'Open Maya Chen' }));
    expect(useBrainFocusStore.getState().selected?.id).toBe('p-maya');
  });

  it('hides the labels of nodes behind the camera or outside the label area', () => {
    render(
      <GlobeLabels
        view={viewOf(
          [plan, maya],
          [
            { x: 600, y: 400, depth: -5, radius: 8 },
            { x: 600, y: 60, depth: 5, radius: 4 },
          ],
        )}
      />,
    );
    expect(shown()).toEqual([]);
  });
});

describe('the hover card', () => {
  it('names the hovered node, its kind and age, but not for the selected node', () => {
    const view = viewOf([plan], [{ x: 200, y: 200, depth: 5, radius: 8 }]);
    const clock = new ManualClock();
    clock.time = 10 * DAY;
    render(<HoverCard view={view} clock={clock} />);
    act(() => {
      useGlobeControl.getState().hover('m-q3');
      view.pointerAt(100, 50);
    });
    const card = screen.getByRole('tooltip');
    expect(card).toHaveTextContent('Q3 plan');
    expect(card).toHaveTextContent('Memories · Memory · 7 days ago');
    expect(card.style.transform).toBe('translate(114px, 64px)');
    act(() => useBrainFocusStore.getState().selectNode(plan));
    expect(screen.queryByRole('tooltip')).toBeNull();
  });
});

describe('the compass marks', () => {
  it.each([
    ['to the right, facing the camera', { x: 700, y: 400, azimuth: 0 }, { x: 700 + 24 + 30, y: 400, opacity: 1 }],
    ['below, facing away', { x: 500, y: 500, azimuth: Math.PI }, { x: 500, y: 500 + 24 + 7, opacity: 0.45 }],
  ])('stand out from the centre %s', (_, point, expected) => {
    const at = compassPlace({ category: 0, inFront: true, ...point }, { x: 500, y: 400 }, 30);
    expect(at.x).toBeCloseTo(expected.x, 9);
    expect(at.y).toBeCloseTo(expected.y, 9);
    expect(at.opacity).toBeCloseTo(expected.opacity, 9);
  });
});
