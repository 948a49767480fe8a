// Draws one frame of a glyph: the mode's scene projected onto a square
// canvas, faint dots dropped, tiny ones enlarged, back to front, in grey.
import type { GlyphState } from '../../lib/work-stages/process-stages';
import { MODES, type Dot } from './glyph-modes';
import { STATE_MODES, tunedParams } from './glyph-tuning';

export const MAX_PIXEL_RATIO = 2;
const MIN_ALPHA = 0.02;
/** Device pixels; smaller discs would vanish at 20 px. */
const MIN_RADIUS = 0.6;
const SPHERE = 0.4;
const PERSPECTIVE = 0.18;

export type GlyphContext = Pick<
  CanvasRenderingContext2D,
  | 'clearRect'
  | 'beginPath'
  | 'arc'
  | 'fill'
  | 'moveTo'
  | 'lineTo'
  | 'stroke'
  | 'fillStyle'
  | 'strokeStyle'
  | 'lineWidth'
>;

export const pixelRatio = (ratio: number | undefined): number =>
  Math.min(MAX_PIXEL_RATIO, Math.max(1, Number.isFinite(ratio) && ratio ? ratio : 1));

/** Ink against the theme: dark ink on a light theme, light ink on a dark one. */
const grey = (ink: number, dark: boolean) => Math.round(255 * (dark ? ink : 1 - ink));

/**
 * One frame at `time` (already in the mode's time units) on a canvas of
 * `size` CSS pixels at `ratio` device pixels each.
 */
export function drawGlyph(
  context: GlyphContext,
  state: GlyphState,
  size: number,
  ratio: number,
  time: number,
  dark: boolean,
): void {
  const params = tunedParams(state, size);
  const scene = MODES[STATE_MODES[state]](time, params);
  const px = size * ratio;
  const centre = px / 2;
  const radius = px * SPHERE;
  const project = (x: number, y: number, z: number) => {
    const f = 1 + z * PERSPECTIVE;
    return [centre + x * radius * f, centre - y * radius * f, f] as const;
  };

  context.clearRect(0, 0, px, px);
  for (const line of scene.lines) {
    if (line.alpha < MIN_ALPHA) continue;
    const [x1, y1] = project(...line.from);
    const [x2, y2] = project(...line.to);
    const g = grey(line.ink, dark);
    context.strokeStyle = `rgba(${g},${g},${g},${line.alpha.toFixed(3)})`;
    context.lineWidth = Math.max(MIN_RADIUS, line.width * radius);
    context.beginPath();
    context.moveTo(x1, y1);
    context.lineTo(x2, y2);
    context.stroke();
  }
  const dots = scene.dots.filter((d: Dot) => d.alpha >= MIN_ALPHA).sort((a, b) => a.z - b.z);
  for (const d of dots) {
    const [x, y, f] = project(d.x, d.y, d.z);
    const g = grey(d.ink, dark);
    context.fillStyle = `rgba(${g},${g},${g},${Math.min(1, d.alpha).toFixed(3)})`;
    context.beginPath();
    context.arc(x, y, Math.max(MIN_RADIUS, d.r * radius * f), 0, Math.PI * 2);
    context.fill();
  }
}
