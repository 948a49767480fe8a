// The agent orb and its 2D stand-in as plain rules: how many particles an orb
// draws and where they sit, the per-frame easing of its thinking and voice
// levels and its spin, the light and point inputs of its shader, the
// dimples turned into its own frame, and the stand-in's gradient, glows and
// breathing.
import { springBreathe, springSettled, stepSpring, type SpringState } from '../../lib/kit';
import { hexToRgba } from './sea-rules';

export type OrbTier = 1 | 2 | 3;

/** Particles at full density: a companion in the world, one in the onboarding scene, a worker or child. */
export const TIER_BUDGET: Readonly<Record<OrbTier, number>> = { 1: 2_500, 2: 1_500, 3: 800 };

export const MAX_DIMPLES = 8;

/** The particle count of a tier under the graphics setting's density. */
export function particleCount(tier: OrbTier, density: number): number {
  const share = Number.isFinite(density) ? Math.max(0, density) : 1;
  return Math.round(TIER_BUDGET[tier] * share);
}

export interface OrbLayout {
  /** x, y, z per particle on the unit sphere. */
  readonly positions: Float32Array;
  /** i / N per particle. */
  readonly ids: Float32Array;
}

const GOLDEN_ANGLE = Math.PI * (3 - Math.sqrt(5));

/** N points on the unit sphere by the golden-angle spiral, from the top pole to the bottom one. */
export function fibonacciLayout(count: number): OrbLayout {
  const n = Math.max(0, Math.floor(count));
  const positions = new Float32Array(n * 3);
  const ids = new Float32Array(n);
  for (let i = 0; i < n; i += 1) {
    // One point has no spiral to lie on; it sits at the top.
    const y = n === 1 ? 1 : 1 - (2 * i) / (n - 1);
    const r = Math.sqrt(Math.max(0, 1 - y * y));
    const angle = i * GOLDEN_ANGLE;
    positions[i * 3] = Math.cos(angle) * r;
    positions[i * 3 + 1] = y;
    positions[i * 3 + 2] = Math.sin(angle) * r;
    ids[i] = i / n;
  }
  return { positions, ids };
}

// --- Per frame -------------------------------------------------------------------

/**
 * The thinking level one frame on. The rate is capped at 1, so a long frame
 * (after a hidden window) lands on the target instead of past it. A falling
 * level below 0.01 snaps to 0, so the extra spin stops for good.
 */
export function stepThinking(level: number, thinking: boolean, dt: number): number {
  const target = thinking ? 1 : 0;
  const rate = Math.min(1, Math.max(0, dt) * (thinking ? 5 : 1.2));
  const next = level + (target - level) * rate;
  return !thinking && next < 0.01 ? 0 : next;
}

/** The extra spin angle one frame on: faster while thinking, and while being born. */
export function stepSpin(angle: number, dt: number, thinkingLevel: number, birthProgress: number): number {
  const step = Math.max(0, dt);
  let next = angle + step * thinkingLevel * 0.4;
  if (birthProgress < 1) next += step * 0.25 * (1 - birthProgress);
  return next;
}

/** The group's turn about the vertical axis, in radians. */
export const groupRotation = (time: number, extraSpin: number) => time * 0.15 + extraSpin;

/** The voice level one frame on: fast attack, slow release. */
export function stepVoice(level: number, source: number): number {
  return source > level ? 0.15 * level + 0.85 * source : 0.82 * level + 0.18 * source;
}

export interface OrbLook {
  readonly brightness: number;
  readonly focused: boolean;
  readonly crisp: number;
  readonly liveVoice: boolean;
  readonly noiseAmp: number;
}

export interface OrbLevels {
  readonly voice: number;
  readonly thinking: number;
}

export function orbBrightness(look: OrbLook, levels: OrbLevels, themeBrightness: number): number {
  const base = look.brightness * 1.25 * (look.focused ? 1.25 : look.crisp);
  const voice = look.liveVoice ? 6.96 * levels.voice : 0;
  return (base + voice + 1.8 * levels.thinking) * themeBrightness;
}

export function orbRipple(look: OrbLook, levels: OrbLevels): number {
  return look.noiseAmp + (look.liveVoice ? 0.52 * levels.voice : 0) + 0.08 * levels.thinking;
}

/** 1.15 × 1.25 for the focused orb, else its crisp factor. */
export const orbPointScale = (look: Pick<OrbLook, 'focused' | 'crisp'>) => (look.focused ? 1.4375 : look.crisp);

export type Direction = readonly [number, number, number];

export interface DimpleList {
  readonly count: number;
  /** The first `count` directions in the orb's own frame. */
  readonly directions: readonly Direction[];
}

/**
 * The first eight world-space directions turned into the orb's frame: the
 * inverse of its turn of `rotation` radians about the vertical axis.
 */
export function dimplesInOrbFrame(directions: readonly Direction[] | undefined, rotation: number): DimpleList {
  const kept = (directions ?? []).slice(0, MAX_DIMPLES);
  const cos = Math.cos(rotation);
  const sin = Math.sin(rotation);
  // A turn by -rotation about y.
  const turned = kept.map(([x, y, z]): Direction => [cos * x - sin * z, y, sin * x + cos * z]);
  return { count: kept.length, directions: turned };
}

// --- The 2D stand-in -----------------------------------------------------------------

export const STAND_IN_SIZE = 180;

const GRADIENT_STOPS: ReadonlyArray<readonly [number, number]> = [
  [0.95, 0],
  [0.7, 22],
  [0.32, 48],
  [0.08, 66],
];

/** The stand-in's radial glow; a colour that is not six hex digits glows in the accent. */
export function standInBackground(color: string): string {
  const stops = GRADIENT_STOPS.map(([alpha, at]) => `${hexToRgba(color, alpha)} ${at}%`);
  return `radial-gradient(circle at 50% 40%, ${[...stops, 'transparent 71%'].join(', ')})`;
}

/** The two glows around the stand-in, as a box shadow. */
export function standInShadow(color: string, size: number): string {
  return `0 0 ${Math.round(0.35 * size)}px ${hexToRgba(color, 0.28)}, 0 0 ${Math.round(0.8 * size)}px ${hexToRgba(color, 0.12)}`;
}

export interface StandInPose {
  readonly scale: number;
  readonly opacity: number;
}

export const STAND_IN_STILL: StandInPose = { scale: 1, opacity: 1 };

/** The pose at breath progress `p` (0 = out, 1 = in; the spring may overshoot). */
export function standInPose(p: number): StandInPose {
  return { scale: 0.97 + 0.06 * p, opacity: Math.min(1, 0.88 + 0.12 * p) };
}

export interface Breath {
  readonly spring: SpringState;
  /** Where the spring is heading: 1 breathing in, 0 out. */
  target: 0 | 1;
}

export const startBreath = (): Breath => ({ spring: { value: 0, velocity: 0 }, target: 1 });

// Settled within a hundredth of the way: well below a visible change.
const BREATH_REST = 0.01;

/** One frame of breathing: the spring towards the target, which turns round once the spring rests. */
export function stepBreath(breath: Breath, dt: number): StandInPose {
  stepSpring(breath.spring, breath.target, springBreathe, dt);
  if (springSettled(breath.spring, breath.target, BREATH_REST)) breath.target = breath.target === 1 ? 0 : 1;
  return standInPose(breath.spring.value);
}

export interface BreathCycle {
  /** One breath in and out. */
  readonly seconds: number;
  /** Poses at shares of the cycle, from 0 to 1; the last repeats the first. */
  readonly frames: ReadonlyArray<{ readonly at: number; readonly pose: StandInPose }>;
}

const CYCLE_STEP = 1 / 120;
// Sampled finer than this, the straight lines between samples differ from the
// spring by far less than a pixel at any size the stand-in is drawn.
const CYCLE_SAMPLE = 1 / 20;

/** One whole breath of the spring, sampled once, for an animation the compositor runs on its own. */
export function breathCycle(sampleSeconds = CYCLE_SAMPLE): BreathCycle {
  const breath = startBreath();
  const poses: StandInPose[] = [standInPose(0)];
  let turns = 0;
  // Each turn happens once the spring rests, which takes a few seconds; the bound only guards the loop.
  while (turns < 2 && poses.length < 120 * 60) {
    const heading = breath.target;
    poses.push(stepBreath(breath, CYCLE_STEP));
    if (breath.target !== heading) turns += 1;
  }
  const seconds = (poses.length - 1) * CYCLE_STEP;
  const every = Math.max(1, Math.round(sampleSeconds / CYCLE_STEP));
  const frames: Array<{ at: number; pose: StandInPose }> = [];
  for (let i = 0; i < poses.length - 1; i += every) frames.push({ at: (i * CYCLE_STEP) / seconds, pose: poses[i]! });
  // The spring rests within a hair of where it began: the loop closes on the start.
  frames.push({ at: 1, pose: poses[0]! });
  return { seconds, frames };
}

const percent = (share: number) => `${Math.round(share * 100_000) / 1000}%`;
const digits = (value: number) => String(Math.round(value * 10_000) / 10_000);

/** The cycle as CSS keyframes named `name`, on transform and opacity only. */
export function breathKeyframes(name: string, cycle: BreathCycle): string {
  const steps = cycle.frames.map(
    ({ at, pose }) => `${percent(at)}{transform:scale(${digits(pose.scale)});opacity:${digits(pose.opacity)}}`,
  );
  return `@keyframes ${name}{${steps.join('')}}`;
}
