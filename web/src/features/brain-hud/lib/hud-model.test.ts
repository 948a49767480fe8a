// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { ALL_TIME, type TimeRange } from '../../../lib/memory/model';
import { presetRange } from '../../../lib/memory/filters';
import {
  activeFilterCount,
  barHeight,
  categoryShape,
  cleanClusterLabel,
  filterSummary,
  formatStamp,
  type HudFilters,
} from './hud-model';

const NOW = Date.UTC(2026, 5, 10, 12);
const clusters = [
  { id: 'c-tax', label: '**Context Summary:  Taxes**' },
  { id: 'c-trip', label: 'Trip to Lisbon' },
];
const filters = (over: Partial<HudFilters>): HudFilters => ({
  activeChips: [],
  activeClusters: [],
  timeRange: ALL_TIME,
  ...over,
});
const dragged: TimeRange = { from: NOW - 5_000_000, to: NOW - 1_000_000 };

describe('filter summary and count', () => {
  it.each([
    {
      name: 'chips, the week preset and a topic',
      f: filters({ activeChips: ['people', 'calls'], activeClusters: ['c-tax'], timeRange: presetRange('week', NOW) }),
      summary: 'People · Calls · Last week · Taxes',
      count: 4,
    },
    { name: 'a dragged window', f: filters({ timeRange: dragged }), summary: 'A range', count: 1 },
    {
      name: 'an open-ended dragged window',
      f: filters({ timeRange: { from: NOW, to: null } }),
      summary: 'A range',
      count: 1,
    },
    { name: 'nothing active', f: filters({}), summary: 'Everything', count: 0 },
    {
      name: 'topics in the order they were chosen',
      f: filters({ activeClusters: ['c-trip', 'c-tax'] }),
      summary: 'Trip to Lisbon · Taxes',
      count: 2,
    },
  ])('$name', ({ f, summary, count }) => {
    expect(filterSummary(f, clusters)).toBe(summary);
    expect(activeFilterCount(f)).toBe(count);
  });
});

describe('cluster label cleaning', () => {
  it.each([
    ['**Context Summary:  Taxes**', 'Taxes'],
    ['context summary: Trips', 'Trips'],
    ['CONTEXT SUMMARY:Budget', 'Budget'],
    ['  **Garden** plans ', 'Garden plans'],
    ['My context summary: stays', 'My context summary: stays'],
  ])('%j → %j', (raw, shown) => {
    expect(cleanClusterLabel(raw)).toBe(shown);
  });
});

describe('bar heights', () => {
  it.each([
    [0, 30, 2],
    [1, 30, 3],
    [15, 30, 15],
    [30, 30, 30],
    [1, 1000, 3],
    [0, 0, 2],
  ])('%i of max %i → %i px', (count, max, px) => {
    expect(barHeight(count, max)).toBe(px);
  });
});

describe('timeline dates', () => {
  const at = new Date(2026, 2, 4, 7, 5).getTime();
  it.each([
    ['a span of a day shows the time', 86_400_000, 'Mar 4, 07:05'],
    ['a span of two days or more shows the day only', 2 * 86_400_000, 'Mar 4'],
  ])('%s', (_name, span, text) => {
    expect(formatStamp(at, span)).toBe(text);
  });
});

describe('category shapes', () => {
  it.each([
    ['memories', 'point'],
    ['people', 'ring'],
    ['topics', 'hex'],
    ['conversations', 'dash'],
    ['calls', 'diamond'],
    ['knowledge', 'point'],
    ['unknown', 'point'],
  ])('%s → %s', (id, shape) => {
    expect(categoryShape(id)).toBe(shape);
  });
});
