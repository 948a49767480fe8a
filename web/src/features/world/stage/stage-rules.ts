// The stage's rules as plain functions, so they are checked without WebGL:
// companion slot moves, the camera's glide, the decay of pulses, each orb's
// emphasis, the streams between orbs and their particles, the worker and
// sub-agent orbs' life, the workers' colour and the soft light's blend.
import { backOut, brainWeight, type CrossingState } from '../../../lib/world/occupant-crossing';
import { focusSlot, type Slot, type Vec3 } from '../../../lib/world/focus-slot';
import { hashText, hexFromHsl, hexToHsl, normalizeColor } from '../../../stores/orb-themes';
import { drawsFromSeed, type OrbStream, type SpawnedOrb } from '../../../stores/swarm-store';

export const ORB_RADIUS = focusSlot.baseRadius;
export const ORB_NOISE = 0.18;
export const ORB_BRIGHTNESS = 1.55;
export const SPAWN_SIZE = 0.19;
export const SPAWN_NOISE = 0.05;
export const SPAWN_GLOW = 0.3;

// --- Companion slots ---------------------------------------------------------

export const SLOT_MOVE_SECONDS = focusSlot.transitionSeconds;

export interface SlotMotion {
  from: Vec3;
  to: Vec3;
  fromScale: number;
  toScale: number;
  progress: number;
  position: Vec3;
  scale: number;
}

const settledAt = (slot: Slot): SlotMotion => ({
  from: slot.position,
  to: slot.position,
  fromScale: slot.scale,
  toScale: slot.scale,
  progress: 1,
  position: slot.position,
  scale: slot.scale,
});

/**
 * A companion seen for the first time: at its slot when it is the first orb
 * or motion is reduced, else coming in from x = ±9 (right for even places,
 * left for odd) at its slot's height and depth.
 */
export function enterSlot(slot: Slot, place: number, first: boolean, reduced: boolean): SlotMotion {
  if (first || reduced) return settledAt(slot);
  const side = place % 2 === 0 ? 1 : -1;
  const from: Vec3 = [side * focusSlot.spawnOffset, slot.position[1], slot.position[2]];
  return { ...settledAt(slot), from, position: from, progress: 0 };
}

const sameSlot = (motion: SlotMotion, slot: Slot) =>
  motion.to[0] === slot.position[0] &&
  motion.to[1] === slot.position[1] &&
  motion.to[2] === slot.position[2] &&
  motion.toScale === slot.scale;

/** A companion whose slot changed moves there from where it is; with reduced motion it jumps. */
export function retargetSlot(motion: SlotMotion, slot: Slot, reduced: boolean): SlotMotion {
  if (sameSlot(motion, slot)) return motion;
  if (reduced) return settledAt(slot);
  return {
    from: motion.position,
    to: slot.position,
    fromScale: motion.scale,
    toScale: slot.scale,
    progress: 0,
    position: motion.position,
    scale: motion.scale,
  };
}

const clamp01 = (value: number) => Math.min(1, Math.max(0, value));
const mix = (from: number, to: number, t: number) => from + (to - from) * t;

/** One frame of a slot move: the place follows the back-out easing, the scale the same easing held within 0..1. */
export function stepSlot(motion: SlotMotion, dt: number): SlotMotion {
  if (motion.progress >= 1) return motion;
  const progress = Math.min(1, motion.progress + Math.max(0, dt) / SLOT_MOVE_SECONDS);
  const e = backOut(progress);
  const { from, to } = motion;
  return {
    ...motion,
    progress,
    position: [mix(from[0], to[0], e), mix(from[1], to[1], e), mix(from[2], to[2], e)],
    scale: mix(motion.fromScale, motion.toScale, clamp01(e)),
  };
}

// --- Camera --------------------------------------------------------------------

export interface CameraGoal {
  readonly position: Vec3;
  readonly look: Vec3;
}

/** Where the camera heads: above and behind the stage centre by the layout's height and distance. */
export function cameraGoal(
  layout: { readonly cameraHeight: number; readonly cameraDistance: number } | null,
  centre: Vec3 = [0, 0, 0],
): CameraGoal {
  const height = layout?.cameraHeight ?? focusSlot.cameraHeight;
  const distance = layout?.cameraDistance ?? focusSlot.cameraDistance;
  return {
    position: [centre[0], centre[1] + height, centre[2] + distance],
    look: [centre[0], centre[1] - 0.35, centre[2]],
  };
}

/** The share of the way the camera and its look point move this frame; long frames count as 0.05 s. */
export function cameraEase(dt: number): { readonly move: number; readonly look: number } {
  const step = Math.min(0.05, Math.max(0, dt));
  return { move: 1 - 0.02 ** step, look: 1 - 0.05 ** step };
}

// --- Pulses ----------------------------------------------------------------------

const PULSE_DECAY = 0.8;
const FLASH_DECAY = 1.6;

/** The pulses one frame on, or null when none changed (so the store is left alone). */
export function decayPulses(
  pulses: Readonly<Record<string, number>>,
  dt: number,
): Readonly<Record<string, number>> | null {
  let changed = false;
  const next: Record<string, number> = {};
  for (const [id, value] of Object.entries(pulses)) {
    const lowered = Math.max(0, value - PULSE_DECAY * Math.max(0, dt));
    if (lowered !== value) changed = true;
    next[id] = lowered;
  }
  return changed ? next : null;
}

export const decayFlash = (flash: number, dt: number): number => Math.max(0, flash - FLASH_DECAY * Math.max(0, dt));

// --- Emphasis ----------------------------------------------------------------------

/** The lead's flash while it lasts; otherwise the pulse with a short wobble. */
export function pulseTerm(isLead: boolean, flash: number, pulse: number): number {
  if (isLead && flash > 0) return flash * flash * 1.5;
  return 1.2 * pulse + (pulse > 0 ? Math.sin(12 * pulse) * pulse * 0.4 : 0);
}

/** How strongly the streams arriving at an orb light it: the largest over them. */
export function arrivalTerm(streams: readonly Pick<OrbStream, 'progress' | 'fade'>[]): number {
  let largest = 0;
  for (const { progress, fade } of streams) {
    const a = progress > 0.85 ? (progress - 0.85) * 6.67 : 0;
    const b = progress >= 1 ? Math.sin(12 * fade) * fade * 0.4 : 0;
    largest = Math.max(largest, (1.5 * a + b) * fade);
  }
  return largest;
}

/** A companion orb's noise and brightness for emphasis `v`. */
export function orbLook(v: number, hovered: boolean, focused: boolean): { noise: number; brightness: number } {
  return {
    noise: ORB_NOISE + 0.15 * v,
    brightness: ORB_BRIGHTNESS * (1 + v + (hovered && !focused ? 0.18 : 0)),
  };
}

// --- Streams between orbs ------------------------------------------------------

/** The streams one frame on: heads travel at 0.7 per second, arrived ones fade at 0.8; faded ones are gone. */
export function stepStreams(streams: readonly OrbStream[], dt: number): OrbStream[] {
  const step = Math.max(0, dt);
  const next: OrbStream[] = [];
  for (const stream of streams) {
    const moved =
      stream.progress < 1
        ? { ...stream, progress: Math.min(1, stream.progress + 0.7 * step) }
        : { ...stream, fade: Math.max(0, stream.fade - 0.8 * step) };
    if (moved.progress >= 1 && moved.fade <= 0.01) continue;
    next.push(moved);
  }
  return next;
}

export interface StreamLook {
  readonly brightness: number;
  readonly radiusScale: number;
  readonly noise: number;
}

/** The stream's own look, and its bright core while the fade is above 0.16. */
export function streamLooks(fade: number, brightness: number, noise: number): StreamLook[] {
  const body = { brightness: brightness * (1 + 0.3 * (1 - fade)), radiusScale: 1, noise };
  if (fade - 0.15 <= 0.01) return [body];
  return [body, { brightness: body.brightness * 2.2, radiusScale: 0.08, noise: noise * 0.3 }];
}

// --- Particle streams ----------------------------------------------------------

export const STREAM_PARTICLES = 500;
export const STREAM_SEED = 42;

export interface StreamParticle {
  /** Eased place along the stream, 0 at the parent, 1 at the child. */
  readonly t: number;
  readonly angle: number;
  readonly radial: number;
  readonly jitter: number;
}

const easeInOut = (t: number) => (t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) ** 2);

/** The particles every stream shares: drawn from the world's seeded generator, four draws each. */
export function streamParticles(count = STREAM_PARTICLES, seed = STREAM_SEED): StreamParticle[] {
  const draw = drawsFromSeed(seed);
  return Array.from({ length: count }, () => {
    const t = easeInOut(draw());
    const angle = draw() * 2 * Math.PI;
    const spread = draw();
    const jitter = (draw() * 2 - 1) * 0.02;
    const radial = t < 0.3 || t > 0.7 ? 1 : 0.85 + 0.15 * spread;
    return { t, angle, radial, jitter };
  });
}

/** The tube's radius at t: narrow at the parent, narrowest mid-way, widest at the child (quadratic each half). */
export function tubeRadius(t: number, parentRadius: number, childRadius: number): number {
  const start = 0.22 * parentRadius;
  const middle = 0.25 * Math.min(start, childRadius);
  const end = 0.65 * childRadius;
  if (t < 0.5) return middle + (start - middle) * (1 - t / 0.5) ** 2;
  return middle + (end - middle) * ((t - 0.5) / 0.5) ** 2;
}

const sub3 = (a: Vec3, b: Vec3): Vec3 => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
const len3 = (a: Vec3) => Math.hypot(a[0], a[1], a[2]);

/** Two unit vectors across `axis`. */
function across(axis: Vec3): [Vec3, Vec3] {
  const n = len3(axis) || 1;
  const f: Vec3 = [axis[0] / n, axis[1] / n, axis[2] / n];
  const helper: Vec3 = Math.abs(f[1]) < 0.9 ? [0, 1, 0] : [1, 0, 0];
  const u0: Vec3 = [
    f[1] * helper[2] - f[2] * helper[1],
    f[2] * helper[0] - f[0] * helper[2],
    f[0] * helper[1] - f[1] * helper[0],
  ];
  const un = len3(u0) || 1;
  const u: Vec3 = [u0[0] / un, u0[1] / un, u0[2] / un];
  const v: Vec3 = [f[1] * u[2] - f[2] * u[1], f[2] * u[0] - f[0] * u[2], f[0] * u[1] - f[1] * u[0]];
  return [u, v];
}

/**
 * Writes each particle's place into `out` (x, y, z per particle): on the
 * segment from the parent's centre pushed 0.4 of its radius towards the
 * child, to the child's centre, around it at the tube's radius.
 */
export function placeStreamParticles(
  out: Float32Array,
  particles: readonly StreamParticle[],
  parent: Vec3,
  parentRadius: number,
  child: Vec3,
  childRadius: number,
  radiusScale = 1,
): void {
  const toChild = sub3(child, parent);
  const gap = len3(toChild) || 1;
  const push = (0.4 * parentRadius) / gap;
  const start: Vec3 = [parent[0] + toChild[0] * push, parent[1] + toChild[1] * push, parent[2] + toChild[2] * push];
  const axis = sub3(child, start);
  const [u, v] = across(axis);
  particles.forEach((particle, i) => {
    const along = particle.t + particle.jitter;
    const r = tubeRadius(particle.t, parentRadius, childRadius) * particle.radial * radiusScale;
    const c = Math.cos(particle.angle) * r;
    const s = Math.sin(particle.angle) * r;
    for (let k = 0; k < 3; k += 1) out[i * 3 + k] = start[k]! + axis[k]! * along + u[k]! * c + v[k]! * s;
  });
}

// --- Worker and sub-agent orbs ----------------------------------------------------

export interface SpawnStep {
  /** null once the orb is gone. */
  readonly orb: SpawnedOrb | null;
  /** A worker's return reached its parent in this step. */
  readonly returned: boolean;
}

/** One frame of a spawned orb's life. */
export function stepSpawnedOrb(orb: SpawnedOrb, dt: number): SpawnStep {
  const step = Math.max(0, dt);
  if (orb.state === 'emerging') {
    if (orb.birthDelay > 0) return { orb: { ...orb, birthDelay: Math.max(0, orb.birthDelay - step) }, returned: false };
    const birthProgress = Math.min(1, orb.birthProgress + 0.6 * step);
    const coneFade = birthProgress > 0.4 ? Math.max(0, orb.coneFade - 0.35 * step) : orb.coneFade;
    return {
      orb: { ...orb, birthProgress, coneFade, state: birthProgress >= 1 ? 'active' : 'emerging' },
      returned: false,
    };
  }
  if (orb.state === 'active') {
    return {
      orb: orb.coneFade > 0 ? { ...orb, coneFade: Math.max(0, orb.coneFade - 0.35 * step) } : orb,
      returned: false,
    };
  }
  const dissolve = Math.min(1, orb.dissolve + 0.8 * step);
  const returned = orb.isWorker && orb.dissolve < 0.6 && dissolve >= 0.6;
  return { orb: dissolve >= 1 ? null : { ...orb, dissolve }, returned };
}

/** A parent's radius when the stage knows no pose for it: the full orb for the lead, three quarters otherwise. */
export const fallbackParentRadius = (isLead: boolean): number => (isLead ? ORB_RADIUS : 0.75 * ORB_RADIUS);

export interface SpawnedLook {
  /** How far out along its spawn offset the orb stands (it grows out of the parent). */
  readonly reach: number;
  readonly radius: number;
  readonly brightness: number;
  readonly timeOffset: number;
  /** The stream from the parent to the orb, while it shows. */
  readonly outgoing: { readonly fade: number; readonly birth: number } | null;
  /** A dissolving worker's stream back to its parent. */
  readonly returning: { readonly birth: number; readonly front: number } | null;
}

/** The time offset of a task's orb: its hash, unsigned, mod 10000, in hundredths. */
export const taskTimeOffset = (taskId: string): number => ((hashText(taskId) >>> 0) % 10000) / 100;

export function spawnedLook(orb: SpawnedOrb): SpawnedLook {
  const returningWorker = orb.isWorker && orb.state === 'dissolving';
  const fade = orb.state === 'dissolving' && !orb.isWorker ? Math.max(0, 1 - 1.5 * orb.dissolve) : orb.coneFade;
  return {
    reach: Math.min(1, orb.birthProgress),
    radius: SPAWN_SIZE * ORB_RADIUS,
    brightness: ORB_BRIGHTNESS * SPAWN_GLOW * (1 + 0.5 * orb.coneFade),
    timeOffset: taskTimeOffset(orb.taskId),
    outgoing: !returningWorker && fade > 0.01 ? { fade, birth: Math.min(1, 1.15 * orb.birthProgress) } : null,
    returning: returningWorker
      ? {
          birth: Math.min(1, orb.dissolve / 0.6),
          front: orb.dissolve <= 0.6 ? 1 : Math.max(0, 1 - (orb.dissolve - 0.6) / 0.4),
        }
      : null,
  };
}

// --- The workers' colour ------------------------------------------------------------

export const GREY_WORKER_COLOR = '#4FB3FF';
const SATURATED = 0.08;

const turned = ([h, s, l]: readonly [number, number, number]) => hexFromHsl([(h + 150 / 360) % 1, s, l]);

function hueGap(a: number, b: number): number {
  const gap = Math.abs(a - b) * 360;
  return Math.min(gap, 360 - gap);
}

/**
 * The workers' colour: matched to the lead (or unset), the lead's accent
 * turned 150° ("#4FB3FF" for a grey accent); otherwise the user's own colour,
 * turned 150° only when it and the accent are both saturated and within 40°.
 */
export function workerColor(accent: string, own: string | null, synced: boolean): string {
  const accentHex = normalizeColor(accent);
  const accentHsl = accentHex === null ? null : hexToHsl(accentHex);
  const ownHex = normalizeColor(own);
  if (synced || ownHex === null) {
    if (accentHsl === null || accentHsl[1] < SATURATED) return GREY_WORKER_COLOR;
    return turned(accentHsl);
  }
  const ownHsl = hexToHsl(ownHex);
  const clash =
    accentHsl !== null && accentHsl[1] >= SATURATED && ownHsl[1] >= SATURATED && hueGap(accentHsl[0], ownHsl[0]) < 40;
  return clash ? turned(ownHsl) : ownHex;
}

// --- Soft light ----------------------------------------------------------------------

export interface BloomValues {
  readonly threshold: number;
  readonly smoothing: number;
  readonly intensity: number;
  readonly radius: number;
}

export const WORLD_BLOOM: BloomValues = { threshold: 0.35, smoothing: 0.9, intensity: 0.9, radius: 0.7 };
export const BRAIN_BLOOM: BloomValues = { threshold: 0.65, smoothing: 0.1, intensity: 0.45, radius: 0.45 };

const blend = (a: BloomValues, b: BloomValues, w: number): BloomValues => ({
  threshold: mix(a.threshold, b.threshold, w),
  smoothing: mix(a.smoothing, b.smoothing, w),
  intensity: mix(a.intensity, b.intensity, w),
  radius: mix(a.radius, b.radius, w),
});

/** The soft light's goal: the world's values blended towards the brain's by the brain's weight in the crossing. */
export const bloomGoal = (crossing: CrossingState): BloomValues =>
  blend(WORLD_BLOOM, BRAIN_BLOOM, brainWeight(crossing));

/** The applied values one frame closer to the goal; long frames count as 0.1 s. */
export function stepBloom(current: BloomValues, goal: BloomValues, dt: number): BloomValues {
  return blend(current, goal, 1 - 0.02 ** Math.min(0.1, Math.max(0, dt)));
}
