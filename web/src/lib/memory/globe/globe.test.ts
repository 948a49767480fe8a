// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { GraphEdge } from '../model';
import { graphNode } from '../test-nodes';
import { stepGlobeClock } from './frame-clock';
import { brainColors, FOG_DENSITY, towardsWhite } from './look';
import { buildGlobeData, nodeRadius, TEMPLATE_UNIT } from './runtime';
import { skyPositions, seededRandom } from './sky';
import { assignSparks, highlightOf, linkLook, nodeColor, sparkPoolSize, styleOf, NO_HIGHLIGHT } from './style';

const NOW = Date.parse('2026-05-01T12:00:00Z');
const nodes = (count: number, type = 'memory') =>
  Array.from({ length: count }, (_, i) => graphNode({ id: `${type}-${String(i).padStart(4, '0')}`, type }));
const longitudeTurns = (home: Float32Array, i: number) => {
  const turn = Math.atan2(home[i * 3] as number, home[i * 3 + 2] as number) / (2 * Math.PI);
  return turn < 0 ? turn + 1 : turn;
};

/** A hub linked to `count` spokes, each spoke with `extra[j]` further links of its own. */
function star(count: number, extra: (j: number) => number = () => 0) {
  const list = [graphNode({ id: 'hub' }), ...nodes(count, 'person')];
  const edges: GraphEdge[] = list.slice(1).map((n) => ({ src: 'hub', dst: n.id }));
  list.slice(1).forEach((n, j) => {
    for (let k = 0; k < extra(j); k += 1) {
      const leaf = graphNode({ id: `leaf-${j}-${k}`, type: 'topic' });
      list.push(leaf);
      edges.push({ src: n.id, dst: leaf.id });
    }
  });
  return buildGlobeData(list, edges, NOW);
}

describe('the globe layout', () => {
  it('has the template unit and fog of the design', () => {
    expect(TEMPLATE_UNIT).toBeCloseTo(0.00359, 5);
    expect(FOG_DENSITY).toBeCloseTo(0.0367, 4);
  });

  it('gives the same homes for the same graph in any order', () => {
    const list = [...nodes(20), ...nodes(7, 'person'), ...nodes(5, 'file')];
    const shuffled = [...list]
      .reverse()
      .sort((a, b) => (a.id.charCodeAt(a.id.length - 1) % 3) - (b.id.charCodeAt(b.id.length - 1) % 3));
    const one = buildGlobeData(list, [], NOW);
    const two = buildGlobeData(shuffled, [], NOW);
    for (const node of list) {
      const i = one.indexById.get(node.id) as number;
      const j = two.indexById.get(node.id) as number;
      expect([...two.home.slice(j * 3, j * 3 + 3)]).toEqual([...one.home.slice(i * 3, i * 3 + 3)]);
    }
  });

  it('keeps one category within 8 %–92 % of the circle, and halves the wedges for two', () => {
    const one = buildGlobeData(nodes(60), [], NOW);
    const turns = Array.from({ length: 60 }, (_, i) => longitudeTurns(one.home, i));
    expect(Math.min(...turns)).toBeGreaterThanOrEqual(0.08 - 1e-6);
    expect(Math.max(...turns)).toBeLessThanOrEqual(0.92 + 1e-6);
    const two = buildGlobeData([...nodes(60), ...nodes(60, 'person')], [], NOW);
    const memories = Array.from({ length: 60 }, (_, i) => longitudeTurns(two.home, i));
    const people = Array.from({ length: 60 }, (_, i) => longitudeTurns(two.home, 60 + i));
    expect(Math.min(...memories)).toBeGreaterThanOrEqual(0.04 - 1e-6);
    expect(Math.max(...memories)).toBeLessThanOrEqual(0.46 + 1e-6);
    expect(Math.min(...people)).toBeGreaterThanOrEqual(0.54 - 1e-6);
    expect(Math.max(...people)).toBeLessThanOrEqual(0.96 + 1e-6);
  });

  it('spreads nodes pole to pole on the shell between radius 350 and 450', () => {
    const data = buildGlobeData(nodes(40), [], NOW);
    for (let i = 0; i < 40; i += 1) {
      const r = Math.hypot(...data.home.slice(i * 3, i * 3 + 3)) / TEMPLATE_UNIT;
      expect(r).toBeGreaterThanOrEqual(350 - 1e-2);
      expect(r).toBeLessThan(450);
    }
    const ys = Array.from({ length: 40 }, (_, i) => data.home[i * 3 + 1] as number);
    expect(Math.max(...ys)).toBeGreaterThan(0);
    expect(Math.min(...ys)).toBeLessThan(0);
  });

  it.each<[string, GraphEdge[], number]>([
    [
      'both directions and a repeat give one link',
      [
        { src: 'a', dst: 'b' },
        { src: 'b', dst: 'a' },
        { src: 'a', dst: 'b' },
      ],
      1,
    ],
    ['an edge to a node not loaded gives none', [{ src: 'a', dst: 'x' }], 0],
    ['an edge to itself gives none', [{ src: 'a', dst: 'a' }], 0],
  ])('%s', (_, edges, count) => {
    const data = buildGlobeData([graphNode({ id: 'a' }), graphNode({ id: 'b' })], edges, NOW);
    expect(data.links.count).toBe(count);
    expect(data.degree[0]).toBe(count);
  });

  it.each([
    [0, 2.2],
    [100, 10.7],
    [200, 11],
  ])('a node of degree %i has radius %f', (degree, radius) => {
    expect(nodeRadius(degree)).toBeCloseTo(radius, 6);
  });

  it('flags quiet links by index or length and ambient ones every 173rd', () => {
    const data = star(180);
    const flags = (k: number) => [data.links.quiet[k], data.links.ambient[k]];
    expect(flags(0)).toEqual([1, 1]);
    expect(data.links.quiet[29]).toBe(1);
    expect(data.links.ambient[29]).toBe(0);
    expect(data.links.ambient[173]).toBe(1);
    // Hub and spokes lie in different wedges: 173 is far from a multiple of 29, so only a short link is quiet.
    const length = (k: number) =>
      Math.hypot(
        ...[0, 1, 2].map(
          (c) =>
            (data.home[(data.links.a[k] as number) * 3 + c] as number) -
            (data.home[(data.links.b[k] as number) * 3 + c] as number),
        ),
      ) / TEMPLATE_UNIT;
    expect(data.links.quiet[173]).toBe(length(173) < 220 ? 1 : 0);
  });

  it('names the hub of each category, the first on a tie, with counts and centres', () => {
    const data = buildGlobeData(
      [
        graphNode({ id: 'a' }),
        graphNode({ id: 'b' }),
        graphNode({ id: 'c', type: 'cluster' }),
        graphNode({ id: 'w', type: 'widget' }),
      ],
      [{ src: 'b', dst: 'c' }],
      NOW,
    );
    expect([...data.hubs]).toEqual([1, -1, 2, -1, -1, -1]);
    expect([...data.categoryCounts]).toEqual([3, 0, 1, 0, 0, 0]);
    expect(Math.hypot(...data.categoryCentres[0]!)).toBeCloseTo(1, 6);
    expect(data.categoryCentres[1]).toEqual([0, 0, 0]);
  });

  it('draws a node created a minute ago live, and one two minutes and a second ago not', () => {
    const data = buildGlobeData(
      [
        graphNode({ id: 'new', created_at: new Date(NOW - 60_000).toISOString() }),
        graphNode({ id: 'old', created_at: new Date(NOW - 121_000).toISOString() }),
      ],
      [],
      NOW,
    );
    expect([nodeColor(data, 0), nodeColor(data, 1)]).toEqual(['#ff6d00', '#a99bff']);
  });
});

describe('the highlight and the style', () => {
  it('hovering a node with 100 links shows 72 links, 24 sparked, and labels for it and its 9 best-connected neighbours', () => {
    const data = star(100, (j) => (j >= 40 && j < 52 ? 12 - (j - 40) : 0));
    const highlight = highlightOf(data, 0);
    expect(highlight.nodes.size).toBe(101);
    expect(highlight.links).toHaveLength(72);
    expect(highlight.particles).toHaveLength(24);
    const sparks = assignSparks(data, highlight, true, true);
    expect([...sparks.link].filter((k) => k >= 0)).toHaveLength(48);
    const style = styleOf(data, { selected: null, hovered: 0, highlight, showAllLabels: false, emphasis: null });
    const best = Array.from({ length: 9 }, (_, j) => data.indexById.get(`person-${String(40 + j).padStart(4, '0')}`));
    expect(style.labels).toEqual([0, ...best]);
    // Nodes outside the neighbourhood dim; the leaves have no label.
    const leaf = data.indexById.get('leaf-40-0') as number;
    expect([style.alpha[leaf], style.haloAlpha[leaf], style.labelOpacity[leaf]]).toEqual([
      expect.closeTo(0.19, 6),
      0,
      0,
    ]);
  });

  it('lists at most 240 labels, highest degree first, with all labels on', () => {
    const data = star(399);
    const style = styleOf(data, {
      selected: null,
      hovered: null,
      highlight: NO_HIGHLIGHT,
      showAllLabels: true,
      emphasis: null,
    });
    expect(style.labels).toHaveLength(240);
    expect(style.labels[0]).toBe(0);
  });

  it.each<[string, number | null, number, [number, number, number, number]]>([
    ['idle node', null, 0, [0.9, 0.06, 1, 0]],
    ['idle hub', null, 1, [0.9, 0.06, 1, 2]],
    ['selected node', 1, 1, [1, 0.22, 1.5, 3]],
    ['its neighbour', 1, 0, [0.95, 0.05, 1.15, 1]],
    ['an outsider', 1, 2, [0.19, 0, 1, 0]],
  ])('styles the %s', (_, selected, i, [alpha, halo, scale, label]) => {
    const data = buildGlobeData(
      [graphNode({ id: 'a' }), graphNode({ id: 'b' }), graphNode({ id: 'c' }), graphNode({ id: 'd' })],
      [
        { src: 'a', dst: 'b' },
        { src: 'c', dst: 'd' },
        { src: 'd', dst: 'b' },
      ],
      NOW,
    );
    const style = styleOf(data, {
      selected,
      hovered: null,
      highlight: highlightOf(data, selected),
      showAllLabels: false,
      emphasis: Float32Array.from([1, 1, 1, 1]),
    });
    expect([style.alpha[i], style.haloAlpha[i], style.scale[i], style.label[i]]).toEqual([
      expect.closeTo(alpha, 6),
      expect.closeTo(halo, 6),
      expect.closeTo(scale, 6),
      label,
    ]);
  });

  it('marks the hub without focus, and weighs by the emphasis', () => {
    const data = buildGlobeData([graphNode({ id: 'a' }), graphNode({ id: 'b' })], [{ src: 'a', dst: 'b' }], NOW);
    const style = styleOf(data, {
      selected: null,
      hovered: null,
      highlight: NO_HIGHLIGHT,
      showAllLabels: false,
      emphasis: Float32Array.from([0.5, 1]),
    });
    expect([style.label[0], style.label[1]]).toEqual([2, 0]);
    expect(style.alpha[0]).toBeCloseTo(0.45, 6);
    expect(style.labelOpacity[0]).toBeCloseTo(0.47, 6);
  });

  it("draws quiet links faintly when idle and the focus node's links in its colour when selected", () => {
    const data = buildGlobeData(
      [graphNode({ id: 'a' }), graphNode({ id: 'p', type: 'person' })],
      [{ src: 'p', dst: 'a' }],
      NOW,
    );
    const idle = linkLook(data, {
      selected: null,
      hovered: null,
      highlight: NO_HIGHLIGHT,
      showAllLabels: false,
      emphasis: null,
    });
    expect([idle.color[0], idle.alpha[0]]).toEqual(['#f472b6', expect.closeTo(0.085, 6)]);
    const focused = linkLook(data, {
      selected: 0,
      hovered: null,
      highlight: highlightOf(data, 0),
      showAllLabels: false,
      emphasis: null,
    });
    expect([focused.color[0], focused.alpha[0]]).toEqual(['#a99bff', expect.closeTo(0.48, 6)]);
  });

  it('runs one idle spark per ambient link only while motion is on', () => {
    const data = star(180);
    expect(sparkPoolSize(data)).toBe(50);
    const idle = assignSparks(data, NO_HIGHLIGHT, false, true);
    expect([...idle.link].filter((k) => k >= 0)).toEqual([0, 173]);
    expect(idle.t[1]).toBeCloseTo((173 * 0.37) % 1, 5);
    expect([...assignSparks(data, NO_HIGHLIGHT, false, false).link].every((k) => k === -1)).toBe(true);
  });
});

describe('the globe clock, colours and sky', () => {
  const on = { motionPaused: false, reducedMotion: false, documentHidden: false };
  it.each([
    ['motion on', on, 0.05],
    ['motion paused', { ...on, motionPaused: true }, 0],
    ['reduced motion', { ...on, reducedMotion: true }, 0],
    ['a hidden document', { ...on, documentHidden: true }, 0],
  ])('with %s a long frame advances %f s', (_, motion, advance) => {
    expect(stepGlobeClock(10, 0.4, motion).time).toBeCloseTo(10 + advance, 9);
  });

  it('mixes the pale accent 68 % towards white', () => {
    expect(towardsWhite('#000000', 0.68)).toBe('#adadad');
    expect(brainColors({ accent: '#a99bff', equator: '#8b83e8', pole: '#5b4fc4' }).paleAccent).toBe(
      towardsWhite('#a99bff', 0.68),
    );
  });

  it('repeats a seeded sky, between the two radii', () => {
    const one = skyPositions(seededRandom(7));
    expect(skyPositions(seededRandom(7))).toEqual(one);
    expect(one).toHaveLength(2700);
    for (let i = 0; i < 900; i += 1) {
      const r = Math.hypot(...one.slice(i * 3, i * 3 + 3)) / TEMPLATE_UNIT;
      expect(r).toBeGreaterThanOrEqual(1400 - 1e-2);
      expect(r).toBeLessThanOrEqual(3000 + 1e-2);
    }
  });
});
