// Where a chart's marks go. Every drawing takes its box and its points and
// answers coordinates, so the shapes are checked without a page.
import { numberOf } from './aggregate';
import type { DataRecord } from './schema';

export interface ChartPoint {
  readonly label: string;
  readonly value: number;
}

export function chartPoints(records: readonly DataRecord[], labelField = 'name', valueField = 'value'): ChartPoint[] {
  return records.map((record) => {
    const label = record.data[labelField];
    return {
      label: label === undefined || label === null ? '' : String(label),
      value: numberOf(record.data[valueField]) ?? 0,
    };
  });
}

export const MAX_BARS = 20;
export const MAX_HBARS = 15;
export const MAX_LABELLED_POINTS = 12;
export const MAX_DONUT_ARCS = 6;

/** Each value's share of the tallest bar (at least 1), for bars and horizontal bars. */
export function barRatios(points: readonly ChartPoint[]): number[] {
  const top = Math.max(1, ...points.map((point) => point.value));
  return points.map((point) => Math.max(0, point.value / top));
}

export interface Margins {
  readonly left: number;
  readonly right: number;
  readonly top: number;
  readonly bottom: number;
}

export const LINE_MARGINS: Margins = { left: 40, right: 8, top: 8, bottom: 20 };
export const AREA_MARGINS: Margins = { left: 8, right: 8, top: 8, bottom: 20 };

export interface Plot {
  readonly xs: number[];
  readonly ys: number[];
  readonly low: number;
  readonly high: number;
  /** The y of each horizontal grid line: 0, ¼, ½, ¾ and all of the plot height. */
  readonly grid: number[];
  /** The y of the plot's bottom edge. */
  readonly baseline: number;
}

/** Points spread from left to right (a single point at the left) over the range low..high. */
export function plotPoints(
  points: readonly ChartPoint[],
  box: { readonly width: number; readonly height: number },
  margins: Margins,
  low: number,
  high: number,
): Plot {
  const width = Math.max(0, box.width - margins.left - margins.right);
  const height = Math.max(0, box.height - margins.top - margins.bottom);
  const span = high - low === 0 ? 1 : high - low;
  const step = points.length > 1 ? width / (points.length - 1) : 0;
  return {
    xs: points.map((_, i) => margins.left + i * step),
    ys: points.map((point) => margins.top + height * (1 - (point.value - low) / span)),
    low,
    high,
    grid: [0, 0.25, 0.5, 0.75, 1].map((part) => margins.top + part * height),
    baseline: margins.top + height,
  };
}

const values = (points: readonly ChartPoint[]) => points.map((point) => point.value);

/** A line's range: from the smallest value (or 0) to the largest (or 1). */
export const lineRange = (points: readonly ChartPoint[]): [number, number] => [
  Math.min(0, ...values(points)),
  Math.max(1, ...values(points)),
];

/** An area's range: from 0 to the largest value (or 1). */
export const areaRange = (points: readonly ChartPoint[]): [number, number] => [0, Math.max(1, ...values(points))];

export const polyline = (xs: readonly number[], ys: readonly number[]) =>
  xs.map((x, i) => `${round(x)},${round(ys[i] ?? 0)}`).join(' ');

/** The area under a line down to the baseline, as a path. */
export function areaPath(plot: Plot): string {
  if (plot.xs.length === 0) return '';
  const line = plot.xs.map((x, i) => `L${round(x)},${round(plot.ys[i] ?? 0)}`).join(' ');
  const first = round(plot.xs[0] ?? 0);
  const last = round(plot.xs.at(-1) ?? 0);
  return `M${first},${round(plot.baseline)} ${line} L${last},${round(plot.baseline)} Z`;
}

export const SPARKLINE = { width: 120, height: 32, margin: 2 } as const;

/** A sparkline's polyline over min(smallest, 0)..max(largest, 1), 2 px in from top and bottom. */
export function sparklinePoints(points: readonly ChartPoint[]): string {
  const [low, high] = lineRange(points);
  const plot = plotPoints(
    points,
    SPARKLINE,
    { left: 0, right: 0, top: SPARKLINE.margin, bottom: SPARKLINE.margin },
    low,
    high,
  );
  return polyline(plot.xs, plot.ys);
}

export const DONUT = { size: 80, radius: 32 } as const;

export interface DonutArc {
  readonly index: number;
  readonly path: string;
}

/** A point at `angle` (radians from the top, clockwise) on the donut's ring. */
function ringPoint(angle: number): [number, number] {
  const centre = DONUT.size / 2;
  return [centre + DONUT.radius * Math.sin(angle), centre - DONUT.radius * Math.cos(angle)];
}

/** The first six points as arcs, each its share of the total of all points, clockwise from the top. */
export function donutArcs(points: readonly ChartPoint[]): DonutArc[] {
  const total = points.reduce((sum, point) => sum + point.value, 0);
  if (total <= 0) return [];
  const arcs: DonutArc[] = [];
  let start = 0;
  points.slice(0, MAX_DONUT_ARCS).forEach((point, index) => {
    const sweep = (Math.max(0, point.value) / total) * 2 * Math.PI;
    if (sweep <= 0) return;
    // A whole ring cannot be one arc: its ends would meet at one point.
    const end = start + Math.min(sweep, 2 * Math.PI - 1e-4);
    const [x1, y1] = ringPoint(start);
    const [x2, y2] = ringPoint(end);
    const large = end - start > Math.PI ? 1 : 0;
    arcs.push({
      index,
      path: `M${round(x1)},${round(y1)} A${DONUT.radius},${DONUT.radius} 0 ${large} 1 ${round(x2)},${round(y2)}`,
    });
    start += sweep;
  });
  return arcs;
}

const round = (value: number) => Math.round(value * 100) / 100;
