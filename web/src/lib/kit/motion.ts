// Springy motion: the presets and poses views animate with, and the one
// integrator every hand-driven animation steps.

export interface Spring {
  readonly stiffness: number;
  readonly damping: number;
  readonly mass: number;
}

export interface SpringState {
  value: number;
  velocity: number;
}

export interface Pose {
  readonly opacity?: number;
  readonly scale?: number;
  /** Pixels. */
  readonly y?: number;
  readonly boxShadow?: string;
}

export const springPanel: Spring = { stiffness: 380, damping: 32, mass: 0.9 };
export const springPopover: Spring = { stiffness: 460, damping: 34, mass: 0.7 };
export const springControl: Spring = { stiffness: 520, damping: 30, mass: 0.6 };
export const springSnap: Spring = { stiffness: 700, damping: 40, mass: 0.5 };
/** Endless breathing: repeats forever, reversing each cycle. */
export const springBreathe: Spring = { stiffness: 6, damping: 4, mass: 1.2 };

export const enterFrom: Pose = { opacity: 0, scale: 0.97, y: 8 };
export const enterTo: Pose = { opacity: 1, scale: 1, y: 0 };
export const popFrom: Pose = { opacity: 0, scale: 0.98, y: -6 };
export const hoverLift: Pose = {
  y: -1.5,
  scale: 1.03,
  boxShadow:
    'inset 0 0 0 1px rgba(255,255,255,0.10), inset 0 0 14px rgba(255,255,255,0.05), 0 6px 18px rgba(0,0,0,0.35)',
};
export const hoverRaise: Pose = { y: -2, scale: 1.01 };
export const pressDown: Pose = { scale: 0.985, y: 0 };

export const motion = {
  springPanel,
  springPopover,
  springControl,
  springSnap,
  springBreathe,
  enterFrom,
  enterTo,
  popFrom,
  hoverLift,
  hoverRaise,
  pressDown,
} as const;

const SUB_STEP = 1 / 120;
const MAX_FRAME = 0.25;

/**
 * Advances `state` towards `target` by `dt` seconds (clamped to [0, 0.25]) in
 * sub-steps of at most 1/120 s, semi-implicit Euler: velocity first, then
 * position with the new velocity. Returns the same state object.
 */
export function stepSpring(state: SpringState, target: number, spring: Spring, dt: number): SpringState {
  const frame = Math.min(MAX_FRAME, Math.max(0, Number.isFinite(dt) ? dt : 0));
  // Whole sub-steps, then the shorter rest; a rest within float noise of a
  // whole step counts as one, so 0.25 s is exactly thirty sub-steps.
  const whole = Math.floor(frame / SUB_STEP + 1e-9);
  const rest = frame - whole * SUB_STEP;
  const advance = (h: number) => {
    const acceleration = (-spring.stiffness * (state.value - target) - spring.damping * state.velocity) / spring.mass;
    state.velocity += acceleration * h;
    state.value += state.velocity * h;
  };
  for (let i = 0; i < whole; i += 1) advance(SUB_STEP);
  if (rest > 1e-12) advance(rest);
  return state;
}

export function springSettled(state: SpringState, target: number, epsilon = 0.001): boolean {
  return Math.abs(state.value - target) < epsilon && Math.abs(state.velocity) < epsilon;
}

/** A critically damped spring that closes about 98 % of the distance in `seconds`. */
export function springForDuration(seconds: number, mass = 1): Spring {
  const omega = 5.83 / seconds;
  return { stiffness: omega * omega * mass, damping: 2 * omega * mass, mass };
}

/** Camera flights of the memory globe. */
export const springFlight1100 = springForDuration(1.1);
export const springFlight1200 = springForDuration(1.2);
export const springFlight2200 = springForDuration(2.2);
