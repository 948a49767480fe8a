// The pill's equalizer: 12 bars drawn from the live spectrum, or from the
// level alone when no analysis runs, heavier in the middle.
import { SPECTRUM_BINS } from '../../stores/voice-store';

export const EQ_BARS = 12;
export const EQ_BAR_WIDTH = 3;
export const EQ_BAR_GAP = 3;
export const EQ_MIN_HEIGHT = 3;
/** 60 % of the pill's height. */
export const EQ_MAX_HEIGHT = 16;
export const EQ_MIN_OPACITY = 0.6;
/** Seconds per frame of the synthesized spectrum. */
export const EQ_FRAME_SECONDS = 1 / 60;
const EASE = 0.75;
const BREATH_HZ = 1 / 3;
const BREATH_DEPTH = 2 / 16;

export interface Bar {
  height: number;
  opacity: number;
}

export const restingBars = (): Bar[] =>
  Array.from({ length: EQ_BARS }, () => ({ height: EQ_MIN_HEIGHT, opacity: EQ_MIN_OPACITY }));

/** 64 values made from the level, for when no live analysis runs. */
export function synthSpectrum(amplitude: number, t: number, out = new Uint8Array(SPECTRUM_BINS)): Uint8Array {
  for (let i = 0; i < out.length; i++) {
    out[i] = Math.max(0, Math.min(255, 255 * amplitude * (0.85 + 0.15 * Math.sin(t * (5 + 1.3 * i) + i))));
  }
  return out;
}

/** The bars' targets for one frame; `breathe` is off with reduced motion. */
export function barTargets(spectrum: ArrayLike<number>, t: number, breathe: boolean): Bar[] {
  const half = EQ_BARS / 2;
  const middle = (EQ_BARS - 1) / 2;
  const breath = breathe ? BREATH_DEPTH * (0.5 + 0.5 * Math.sin(2 * Math.PI * BREATH_HZ * t)) : 0;
  const targets: Bar[] = [];
  for (let band = 0; band < EQ_BARS; band++) {
    const from = Math.floor((band * spectrum.length) / EQ_BARS);
    const to = Math.max(from + 1, Math.floor(((band + 1) * spectrum.length) / EQ_BARS));
    let sum = 0;
    for (let i = from; i < to; i++) sum += spectrum[i] ?? 0;
    const weight = 1 - 0.45 * (Math.abs(band - middle) / half);
    const level = Math.min(1, Math.max(0, (sum / (to - from) / 255) * weight + breath));
    targets.push({
      height: EQ_MIN_HEIGHT + level * (EQ_MAX_HEIGHT - EQ_MIN_HEIGHT),
      opacity: EQ_MIN_OPACITY + level * (1 - EQ_MIN_OPACITY),
    });
  }
  return targets;
}

/** Each bar moves 75 % of the way to its target. */
export function stepBars(bars: readonly Bar[], targets: readonly Bar[]): Bar[] {
  return bars.map((bar, i) => {
    const target = targets[i] ?? { height: EQ_MIN_HEIGHT, opacity: EQ_MIN_OPACITY };
    return {
      height: bar.height + (target.height - bar.height) * EASE,
      opacity: bar.opacity + (target.opacity - bar.opacity) * EASE,
    };
  });
}
