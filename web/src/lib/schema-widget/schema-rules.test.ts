// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { aggregate, compactNumber, formatValue } from './aggregate';
import { areaRange, donutArcs, lineRange, LINE_MARGINS, plotPoints, sparklinePoints } from './chart-geometry';
import { bindingRequest } from './data-binding';
import { gaugeLook, GAUGE_EMPTY_COLOUR } from './gauge';
import { ageText } from './relative-time';
import { blockPalette, frameBackground, gapPixels, layoutColumns, paletteOf } from './schema';
import type { DataRecord } from './schema';

const records = (...values: unknown[]): DataRecord[] =>
  values.map((value, i) => ({
    id: `r${i}`,
    collection_id: 'c1',
    external_id: null,
    data: value === undefined ? {} : { amount: value },
    position: i,
    created_at: '',
    updated_at: '',
  }));

describe('the schema frame', () => {
  it.each([
    ['stack', '1fr'],
    ['grid-2', '1fr 1fr'],
    ['grid-3', '1fr 1fr 1fr'],
    ['split', '1fr 2fr'],
    ['mosaic', '1fr'],
    [undefined, '1fr'],
    ['toString', '1fr'],
  ])('lays out %s as %s', (layout, columns) => {
    expect(layoutColumns(layout)).toBe(columns);
  });

  it.each([
    ['xs', 4],
    ['sm', 8],
    ['md', 12],
    ['lg', 16],
    [undefined, 8],
    ['xl', 8],
  ])('puts %s px between blocks for %s', (gap, pixels) => {
    expect(gapPixels(gap)).toBe(pixels);
  });

  it.each([
    ['warm', { accent: '#FF6D00', background: '#FF6D0018', text: '#FF6D00' }],
    ['cool', { accent: '#60A5FA', background: 'rgba(96,165,250,0.09)', text: '#60A5FA' }],
    [
      'neutral',
      { accent: 'rgba(255,255,255,0.94)', background: 'rgba(255,255,255,0.04)', text: 'rgba(255,255,255,0.62)' },
    ],
    ['success', { accent: '#10b981', background: '#10b98118', text: '#10b981' }],
    ['danger', { accent: '#ef4444', background: '#ef444418', text: '#ef4444' }],
    ['brand', { accent: '#FF6D00', background: '#FF6D0018', text: '#FF6D00' }],
    ['plaid', { accent: '#FF6D00', background: '#FF6D0018', text: '#FF6D00' }],
  ])('colours the palette %s', (name, colours) => {
    expect(paletteOf(name)).toEqual(colours);
  });

  it("gives a block's own colour the win over the frame's palette", () => {
    expect(blockPalette({ type: 'stat', color: 'cool' }, 'danger').accent).toBe('#60A5FA');
    expect(blockPalette({ type: 'stat' }, 'danger').accent).toBe('#ef4444');
  });

  it.each([
    ['glass', 'rgba(255,255,255,0.03)', 'blur(12px)'],
    ['solid', 'rgba(10,10,12,0.85)', 'blur(12px)'],
    ['transparent', 'none', 'none'],
    ['frosted', 'rgba(255,255,255,0.03)', 'blur(12px)'],
  ])('draws the background %s', (name, background, backdropFilter) => {
    expect(frameBackground(name)).toEqual({ background, backdropFilter });
  });
});

describe('figures', () => {
  it.each([
    ['sum', 'amount', 22],
    ['avg', 'amount', 11],
    ['min', 'amount', 10],
    ['max', 'amount', 12],
    ['count', 'amount', 4],
    [undefined, undefined, 4],
    ['avg', undefined, null],
    ['median', 'amount', null],
  ])('%s over 10, "12", "x" and a missing value gives %s', (name, field, expected) => {
    expect(aggregate(records(10, '12', 'x', undefined), field, name)).toBe(expected);
  });

  it('has nothing to sum when no value reads as a number', () => {
    expect(aggregate(records('x', ''), 'amount', 'sum')).toBeNull();
  });

  it.each([
    [1234.5, 'currency', '$1,234.5'],
    [12.345, 'percent', '12.3%'],
    [2, 'duration', '2.0s'],
    [1234567, undefined, '1,234,567'],
    [null, 'currency', '—'],
  ])('writes %s as %s: %s', (value, format, text) => {
    expect(formatValue(value, format)).toBe(text);
  });

  it.each([
    [1_500_000, '1.5M'],
    [-2_000_000, '-2.0M'],
    [1_500, '1.5K'],
    [999, '999'],
    [12.34, '12.3'],
    [0, '0'],
  ])('writes %s compactly as %s', (value, text) => {
    expect(compactNumber(value)).toBe(text);
  });
});

describe('chart shapes', () => {
  const box = { width: 300, height: 120 };
  const points = (...values: number[]) => values.map((value, i) => ({ label: `p${i}`, value }));

  it('puts a single point of a line at its left edge', () => {
    const [low, high] = lineRange(points(5));
    expect(plotPoints(points(5), box, LINE_MARGINS, low, high).xs).toEqual([40]);
  });

  it('runs a line from the smallest value to 1 when every value is negative, and to 0 from there otherwise', () => {
    expect(lineRange(points(-5, -2))).toEqual([-5, 1]);
    expect(lineRange(points(3, 7))).toEqual([0, 7]);
    expect(areaRange(points(-5, 0.5))).toEqual([0, 1]);
  });

  it('spreads points over the plot with the grid at each quarter of its height', () => {
    const plot = plotPoints(points(0, 10), box, LINE_MARGINS, 0, 10);
    expect(plot.xs).toEqual([40, 292]);
    expect(plot.ys).toEqual([100, 8]);
    expect(plot.grid).toEqual([8, 31, 54, 77, 100]);
  });

  it('draws no donut arcs for a total of 0, and starts the first arc at the top going clockwise', () => {
    expect(donutArcs(points(0, 0))).toEqual([]);
    const [first, second] = donutArcs(points(1, 1));
    expect(first?.path).toBe('M40,8 A32,32 0 0 1 40,72');
    expect(second?.path.startsWith('M40,72')).toBe(true);
  });

  it('keeps a sparkline 2 px inside its height', () => {
    expect(sparklinePoints(points(0, 1))).toBe('0,30 120,2');
  });
});

describe('gauges', () => {
  it.each([
    [90, '#ef4444'],
    [89.9, '#f59e0b'],
    [50, '#10b981'],
  ])('with thresholds warn 70 and danger 90, %s is %s', (value, colour) => {
    expect(gaugeLook(value, 100, '#FF6D00', { warn: 70, danger: 90 }).colour).toBe(colour);
  });

  it('draws no value arc for nothing or 0, and the accent without thresholds', () => {
    expect(gaugeLook(0, 100, '#FF6D00', { warn: 70 })).toEqual({ valueArc: null, colour: GAUGE_EMPTY_COLOUR });
    expect(gaugeLook(null, 100, '#FF6D00')).toEqual({ valueArc: null, colour: GAUGE_EMPTY_COLOUR });
    expect(gaugeLook(40, 100, '#FF6D00').colour).toBe('#FF6D00');
  });
});

describe('binding requests', () => {
  it.each([
    [
      'a system source without its prefix',
      { sourceType: 'system', sourceId: 'system:tasks' },
      { kind: 'system', id: 'tasks' },
    ],
    [
      'a collection with the default limit',
      { sourceType: 'collection', sourceId: 'collection:c1' },
      { kind: 'collection', id: 'c1', query: { limit: 50 } },
    ],
    [
      'only the first filter entry',
      { sourceType: 'collection', sourceId: 'c1', limit: 5, filter: { status: 'open', owner: 'x' } },
      { kind: 'collection', id: 'c1', query: { limit: 5, filter: { field: 'status', value: 'open' } } },
    ],
    ['another source type', { sourceType: 'sheet', sourceId: 'c1' }, null],
    ['no source id', { sourceType: 'collection' }, null],
  ])('asks for %s', (_label, binding, request) => {
    expect(bindingRequest(binding)).toEqual(request);
  });
});

describe('ages', () => {
  const now = Date.parse('2026-03-01T12:00:00Z');
  it.each([
    ['2026-03-01T11:59:30Z', 'now'],
    ['2026-03-01T11:15:00Z', '45m ago'],
    ['2026-03-01T07:00:00Z', '5h ago'],
    ['2026-02-27T12:00:00Z', '2d ago'],
  ])('%s is %s', (iso, text) => {
    expect(ageText(iso, now, ' ago')).toBe(text);
  });
});
