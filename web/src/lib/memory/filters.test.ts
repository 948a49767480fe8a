// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  buildInventory,
  buildTimeline,
  computeEmphasis,
  countByCategory,
  fractionsToRange,
  matchesQuery,
  outsideRange,
  presetRange,
  rangeToFractions,
  askAboutPrompt,
  canForget,
  noFiltersActive,
} from './filters';
import { ALL_TIME, categoryOf, typeName, type TimeRange } from './model';
import { graphNode } from './test-nodes';

const HOUR = 3_600_000;
const T0 = Date.parse('2026-03-01T12:00:00Z');
const iso = (t: number) => new Date(t).toISOString();

describe('categories and names', () => {
  it.each([
    ['memory', 'memories', 'Memory'],
    ['fact', 'memories', 'Fact'],
    ['person', 'people', 'Person'],
    ['epoch', 'conversations', 'Conversation'],
    ['event', 'calls', 'Event'],
    ['page', 'knowledge', 'Page'],
    ['cluster', null, 'cluster'],
    ['constructor', null, 'constructor'],
  ])('%s falls in %s and reads "%s"', (type, category, name) => {
    expect(categoryOf(type)).toBe(category);
    expect(typeName(type)).toBe(name);
  });

  it('counts only nodes of the six categories', () => {
    const nodes = ['memory', 'fact', 'person', 'cluster', 'file'].map((type, i) => graphNode({ id: `n${i}`, type }));
    expect(countByCategory(nodes)).toEqual({
      memories: 2,
      people: 1,
      topics: 0,
      conversations: 0,
      calls: 0,
      knowledge: 1,
    });
  });
});

describe('time windows', () => {
  it('gives a preset window ending now, and the default for all time', () => {
    expect(presetRange('week', T0)).toEqual({ from: T0 - 7 * 24 * HOUR, to: null, preset: 'week' });
    expect(presetRange('all', T0)).toEqual(ALL_TIME);
  });

  it.each<[string, string | null, TimeRange, boolean]>([
    ['all time keeps every node', iso(T0 - 1e12), ALL_TIME, false],
    ['no creation time is never outside', null, { from: T0, to: null }, false],
    ['an unreadable time is never outside', 'yesterday-ish', { from: T0, to: null }, false],
    ['before from', iso(T0 - 1), { from: T0, to: null }, true],
    ['after to', iso(T0 + 1), { from: null, to: T0 }, true],
    ['on the edge', iso(T0), { from: T0, to: T0 }, false],
  ])('%s', (_, created, range, outside) => {
    expect(outsideRange(graphNode({ id: 'a', created_at: created }), range)).toBe(outside);
  });

  it('widens stamps within ten minutes to an hour starting half an hour before the first', () => {
    const timeline = buildTimeline([T0, T0 + 5 * 60_000, T0 + 10 * 60_000, Number.NaN]);
    expect(timeline).toMatchObject({ start: T0 - HOUR / 2, end: T0 + HOUR / 2 });
    expect(timeline?.buckets).toHaveLength(28);
    expect(timeline?.buckets.reduce((a, b) => a + b, 0)).toBe(3);
    // The first stamp sits at the middle, the last past it.
    expect(timeline?.buckets[14]).toBe(1);
  });

  it('puts the latest stamp in the last bucket and reports the largest bucket', () => {
    const timeline = buildTimeline([T0, T0, T0 + 28 * HOUR]);
    expect(timeline?.buckets[0]).toBe(2);
    expect(timeline?.buckets[27]).toBe(1);
    expect(timeline?.max).toBe(2);
  });

  it('has no timeline without a finite stamp', () => {
    expect(buildTimeline([])).toBeNull();
    expect(buildTimeline([Number.NaN, Infinity])).toBeNull();
  });

  const timeline = { start: T0, end: T0 + 100 * HOUR, buckets: [], max: 0 };
  it.each<[string, number, number, TimeRange]>([
    ['the full width is the default', 0.0005, 0.9995, ALL_TIME],
    ['the ends swapped are ordered', 0.75, 0.25, { from: T0 + 25 * HOUR, to: T0 + 75 * HOUR }],
    ['an open start', 0, 0.5, { from: null, to: T0 + 50 * HOUR }],
  ])('fractions to range: %s', (_, a, b, range) => {
    expect(fractionsToRange(a, b, timeline)).toEqual(range);
  });

  it('turns a range into fractions, clamped, open ends at the edges', () => {
    expect(rangeToFractions(ALL_TIME, timeline)).toEqual({ a: 0, b: 1 });
    expect(rangeToFractions({ from: T0 - HOUR, to: T0 + 25 * HOUR }, timeline)).toEqual({ a: 0, b: 0.25 });
    expect(rangeToFractions({ from: T0, to: T0 }, { ...timeline, end: T0 })).toEqual({ a: 0, b: 0 });
  });
});

describe('the topic inventory', () => {
  it("counts each cluster's items, names the leading category, earlier on a tie, and sorts by count then label", () => {
    const nodes = [
      graphNode({ id: 'c1', type: 'cluster', level: 1, label: 'Trips' }),
      graphNode({ id: 'c2', type: 'cluster', level: 1, label: 'Taxes' }),
      graphNode({ id: 'c3', type: 'cluster', level: 1, label: 'Alone' }),
      graphNode({ id: 'c4', type: 'cluster', level: 1, label: 'Bare' }),
      graphNode({ id: 'a', type: 'person', cluster_id: 'c1', created_at: iso(T0) }),
      graphNode({ id: 'b', type: 'fact', cluster_id: 'c1', created_at: 'not a time' }),
      graphNode({ id: 'c', type: 'page', cluster_id: 'c2', created_at: iso(T0 + 1) }),
      graphNode({ id: 'd', type: 'page', cluster_id: 'c2' }),
      graphNode({ id: 'e', type: 'widget', cluster_id: 'c3' }),
    ];
    expect(buildInventory(nodes)).toEqual({
      stamps: [T0, T0 + 1],
      clusters: [
        { id: 'c2', label: 'Taxes', count: 2, dominant: 'knowledge' },
        { id: 'c1', label: 'Trips', count: 2, dominant: 'memories' },
        { id: 'c3', label: 'Alone', count: 1, dominant: null },
        { id: 'c4', label: 'Bare', count: 0, dominant: null },
      ],
    });
  });
});

describe('the search match', () => {
  it.each([
    ['Q3 plan draft', 'plan q3', true],
    ['Q3 plan', 'plan x', false],
    ['x', '  ', false],
    ['Trips to Lisbon', '  lis\ttrips ', true],
  ])('%s against "%s" is %s', (label, query, expected) => {
    expect(matchesQuery(label, query)).toBe(expected);
  });
});

describe('emphasis', () => {
  const nodes = [
    graphNode({ id: 'plan', label: 'Q3 plan', type: 'memory', cluster_id: 'k' }),
    graphNode({ id: 'ada', label: 'Ada', type: 'person' }),
    graphNode({ id: 'k', label: 'Work', type: 'cluster', level: 1 }),
    graphNode({ id: 'w', label: 'Widget', type: 'widget', created_at: iso(T0 - 10 * HOUR) }),
  ];
  const none = { query: '', hits: null, activeChips: [], activeClusters: [], range: ALL_TIME };

  it('keeps everything at full without filters or a query', () => {
    const result = computeEmphasis(nodes, none);
    expect([...result.emphasis.values()]).toEqual([1, 1, 1, 1]);
    expect(result.bestMatchId).toBeNull();
    expect(result.matched.size).toBe(0);
  });

  it('dims by chip, cluster and time; clusters escape the cluster filter and odd types the chips', () => {
    const result = computeEmphasis(nodes, {
      ...none,
      activeChips: ['people'],
      activeClusters: ['k'],
      range: { from: T0, to: null },
    });
    expect(Object.fromEntries(result.emphasis)).toEqual({
      plan: 0.16,
      ada: 0.16,
      k: 1,
      w: expect.closeTo(0.16 * 0.28, 10),
    });
  });

  it('dims every node to a tenth of its filter emphasis when nothing matches', () => {
    const result = computeEmphasis(nodes, { ...none, query: 'zebra', activeChips: ['people'] });
    expect(Object.fromEntries(result.emphasis)).toEqual({
      plan: expect.closeTo(0.016, 10),
      ada: expect.closeTo(0.1, 10),
      k: expect.closeTo(0.1, 10),
      w: expect.closeTo(0.1, 10),
    });
    expect(result.matched.size).toBe(0);
    expect(result.bestMatchId).toBeNull();
  });

  it('ignores hits outside the graph and passes over a hit a chip dims', () => {
    const result = computeEmphasis(nodes, {
      ...none,
      query: 'ada',
      hits: [{ node_id: 'gone' }, { node_id: 'plan' }, { node_id: 'ada' }],
      activeChips: ['people'],
    });
    expect([...result.matched]).toEqual(['plan', 'ada']);
    expect(result.bestMatchId).toBe('ada');
  });

  it('falls back to the first candidate when every candidate is dimmed, hits before label matches', () => {
    const result = computeEmphasis(nodes, {
      ...none,
      query: 'plan',
      hits: [{ node_id: 'w' }],
      activeChips: ['calls'],
      range: { from: T0, to: null },
    });
    expect(result.bestMatchId).toBe('w');
    expect(result.matched).toEqual(new Set(['plan', 'w']));
  });

  it('uses no hits for an empty query', () => {
    const result = computeEmphasis(nodes, { ...none, query: '   ', hits: [{ node_id: 'plan' }] });
    expect(result.matched.size).toBe(0);
    expect(result.bestMatchId).toBeNull();
  });
});

describe('small actions', () => {
  it('words the question about a memory', () => {
    expect(askAboutPrompt('Q3 plan')).toBe('Tell me what you remember about "Q3 plan"');
  });

  it.each([
    ['memory', 'm1', true],
    ['memory', null, false],
    ['memory', '', false],
    ['fact', 'm1', false],
    [null, 'm1', false],
  ])('payload %s / %s can be forgotten: %s', (payload_type, payload_id, expected) => {
    expect(canForget({ payload_type, payload_id })).toBe(expected);
  });

  it('sees no filters only with no chips, no clusters and all time', () => {
    expect(noFiltersActive({ activeChips: [], activeClusters: [], range: ALL_TIME })).toBe(true);
    expect(noFiltersActive({ activeChips: [], activeClusters: [], range: { from: 1, to: null } })).toBe(false);
    expect(noFiltersActive({ activeChips: ['people'], activeClusters: [], range: ALL_TIME })).toBe(false);
    expect(noFiltersActive({ activeChips: [], activeClusters: ['k'], range: ALL_TIME })).toBe(false);
  });
});
