// A gauge's drawing: a 270° arc open at the bottom, filled by the value's share of the maximum.
import { tokens } from '../kit';

export const GAUGE = { width: 88, height: 72, cx: 44, cy: 44, radius: 36 } as const;
export const GAUGE_START = 0.75 * Math.PI;
export const GAUGE_SWEEP = 1.5 * Math.PI;
export const GAUGE_EMPTY_COLOUR = 'rgba(255,255,255,0.15)';

const pointAt = (angle: number) => [
  GAUGE.cx + GAUGE.radius * Math.cos(angle),
  GAUGE.cy + GAUGE.radius * Math.sin(angle),
];

const round = (value: number) => Math.round(value * 100) / 100;

/** A clockwise arc of the gauge's circle from `from` to `to` (radians, as the page's y axis runs down). */
export function gaugeArc(from: number, to: number): string {
  const [x1, y1] = pointAt(from);
  const [x2, y2] = pointAt(to);
  const large = to - from > Math.PI ? 1 : 0;
  return `M${round(x1!)},${round(y1!)} A${GAUGE.radius},${GAUGE.radius} 0 ${large} 1 ${round(x2!)},${round(y2!)}`;
}

export interface GaugeThresholds {
  readonly warn?: number;
  readonly danger?: number;
}

export interface GaugeLook {
  /** The value arc, or none for a missing or zero value. */
  readonly valueArc: string | null;
  readonly colour: string;
}

export function gaugeLook(
  value: number | null,
  maxValue: number,
  accent: string,
  thresholds?: GaugeThresholds,
): GaugeLook {
  if (value === null || value === 0) return { valueArc: null, colour: GAUGE_EMPTY_COLOUR };
  const ratio = Math.max(0, Math.min(value / (maxValue > 0 ? maxValue : 100), 1));
  let colour = accent;
  if (thresholds && (typeof thresholds.warn === 'number' || typeof thresholds.danger === 'number')) {
    if (typeof thresholds.danger === 'number' && value >= thresholds.danger) colour = tokens.red;
    else if (typeof thresholds.warn === 'number' && value >= thresholds.warn) colour = tokens.amber;
    else colour = tokens.green;
  }
  return { valueArc: ratio > 0 ? gaugeArc(GAUGE_START, GAUGE_START + ratio * GAUGE_SWEEP) : null, colour };
}
