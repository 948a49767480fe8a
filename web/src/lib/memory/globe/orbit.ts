// The globe's orbit camera as pure state: turning, panning and zooming by
// input that settles with damping, flights between poses on springs, and
// auto-rotation after a rest. The world camera never moves; the globe turns.
import {
  springFlight1100,
  springFlight1200,
  springFlight2200,
  springSettled,
  stepSpring,
  type Spring,
  type SpringState,
} from '../../kit/motion';
import { TEMPLATE_UNIT } from './runtime';
import { MAX_FRAME_SECONDS } from './frame-clock';

export type Vec3 = readonly [number, number, number];

export interface OrbitPose {
  readonly theta: number;
  readonly phi: number;
  readonly zoom: number;
  readonly target: Vec3;
  readonly anchor: Vec3;
}

export interface Flight {
  readonly from: OrbitPose;
  readonly to: OrbitPose;
  readonly spring: Spring;
  readonly progress: SpringState;
}

export interface OrbitState extends OrbitPose {
  readonly pendingTheta: number;
  readonly pendingPhi: number;
  readonly pendingPan: Vec3;
  readonly auto: Flight | null;
  readonly lastInteraction: number;
}

export const ZOOM_MIN = 0.5;
export const ZOOM_MAX = 4.5;
const POLE_MARGIN = 0.0001;
const DAMPING = 0.08;
export const AUTO_ROTATE_RATE = (2 * Math.PI * 0.45) / 60;
export const AUTO_ROTATE_AFTER_MS = 5_000;
const FLIGHT_DONE = 0.002;
/** The world camera's distance from the anchor when it is not known. */
export const DEFAULT_CAMERA_DISTANCE = Math.hypot(3.4, 5.1);
const OCCUPANT_SCALE = 1.224 * 0.93;

const ORIGIN: Vec3 = [0, 0, 0];
export const HOME_POSE: OrbitPose = {
  theta: 0,
  phi: Math.acos(55 / Math.hypot(55, 1500)),
  zoom: 1,
  target: ORIGIN,
  anchor: ORIGIN,
};
export const INTRO_POSE: OrbitPose = { ...HOME_POSE, phi: Math.acos(90 / Math.hypot(90, 1950)), zoom: 1 / 1.3 };

export const flightSprings = { toNode: springFlight1100, back: springFlight1200, intro: springFlight2200 } as const;

export const clampZoom = (zoom: number) => Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, zoom));

export function initialOrbit(pose: OrbitPose = HOME_POSE): OrbitState {
  return { ...pose, pendingTheta: 0, pendingPhi: 0, pendingPan: ORIGIN, auto: null, lastInteraction: -Infinity };
}

export const poseOf = ({ theta, phi, zoom, target, anchor }: OrbitState): OrbitPose => ({
  theta,
  phi,
  zoom,
  target,
  anchor,
});

export function markInteraction(state: OrbitState, now: number): OrbitState {
  return { ...state, lastInteraction: now, auto: null };
}

export function rotateBy(state: OrbitState, dx: number, dy: number, viewportHeight: number): OrbitState {
  const h = Math.max(1, viewportHeight);
  return {
    ...state,
    pendingTheta: state.pendingTheta - (2 * Math.PI * dx) / h,
    pendingPhi: state.pendingPhi - (2 * Math.PI * dy) / h,
  };
}

export function panBy(
  state: OrbitState,
  dx: number,
  dy: number,
  worldPerPixel: number,
  right: Vec3,
  up: Vec3,
): OrbitState {
  const k = worldPerPixel;
  const [x, y, z] = state.pendingPan;
  return {
    ...state,
    pendingPan: [
      x + right[0] * dx * k - up[0] * dy * k,
      y + right[1] * dx * k - up[1] * dy * k,
      z + right[2] * dx * k - up[2] * dy * k,
    ],
  };
}

export function zoomByWheel(state: OrbitState, delta: number): OrbitState {
  return { ...state, zoom: clampZoom(state.zoom * 0.95 ** (delta / 100)) };
}

export function setZoom(state: OrbitState, zoom: number): OrbitState {
  return { ...state, zoom: clampZoom(zoom) };
}

/** Starts a flight to `pose`, turning the short way round; pending input is dropped. */
export function flyTo(state: OrbitState, pose: OrbitPose, spring: Spring): OrbitState {
  const turns = Math.round((state.theta - pose.theta) / (2 * Math.PI));
  const to = { ...pose, theta: pose.theta + turns * 2 * Math.PI };
  return {
    ...state,
    pendingTheta: 0,
    pendingPhi: 0,
    pendingPan: ORIGIN,
    auto: { from: poseOf(state), to, spring, progress: { value: 0, velocity: 0 } },
  };
}

export function jumpTo(state: OrbitState, pose: OrbitPose): OrbitState {
  return { ...state, ...pose, pendingTheta: 0, pendingPhi: 0, pendingPan: ORIGIN, auto: null };
}

/** The pose that frames a node: seen from outside along its direction, near enough for its size and links. */
export function framingPose(
  state: OrbitPose,
  node: { home: Vec3; radius: number; degree: number },
  cameraDistance = DEFAULT_CAMERA_DISTANCE,
): OrbitPose {
  const p = node.home.map((v) => v / TEMPLATE_UNIT) as unknown as Vec3;
  const u = Math.hypot(...p);
  const d = 200 + 10 * node.radius + 1.1 * Math.min(node.degree, 300);
  const dir: Vec3 =
    u > 40
      ? [p[0] / u, p[1] / u, p[2] / u]
      : [Math.sin(state.phi) * Math.sin(state.theta), Math.cos(state.phi), Math.sin(state.phi) * Math.cos(state.theta)];
  const eye: Vec3 = [d * dir[0], 0.6 * d * dir[1] + 10, d * dir[2]];
  const length = Math.hypot(...eye);
  return {
    theta: Math.atan2(eye[0], eye[2]),
    phi: Math.acos(eye[1] / length),
    zoom: clampZoom(cameraDistance / (length * TEMPLATE_UNIT * OCCUPANT_SCALE)),
    target: node.home,
    anchor: ORIGIN,
  };
}

const lerp = (a: number, b: number, s: number) => a + (b - a) * s;
const lerp3 = (a: Vec3, b: Vec3, s: number): Vec3 => [lerp(a[0], b[0], s), lerp(a[1], b[1], s), lerp(a[2], b[2], s)];

export interface OrbitStepInput {
  readonly dt: number;
  readonly now: number;
  /** Motion on, nothing selected and the brain focused. */
  readonly autoRotate: boolean;
}

/** One frame: damped input, the pole clamp, a flight's progress, then auto-rotation after a rest. */
export function stepOrbit(state: OrbitState, { dt: frame, now, autoRotate }: OrbitStepInput): OrbitState {
  const dt = Math.min(Math.max(frame, 0), MAX_FRAME_SECONDS);
  const k = 1 - (1 - DAMPING) ** (60 * dt);
  const keep = 1 - k;
  const small = (v: number, below: number) => (Math.abs(v) < below ? 0 : v);
  let theta = state.theta + state.pendingTheta * k;
  let phi = state.phi + state.pendingPhi * k;
  const [px, py, pz] = state.pendingPan;
  const anchor: Vec3 = [state.anchor[0] + px * k, state.anchor[1] + py * k, state.anchor[2] + pz * k];
  const next: OrbitState = {
    ...state,
    pendingTheta: small(state.pendingTheta * keep, 1e-6),
    pendingPhi: small(state.pendingPhi * keep, 1e-6),
    pendingPan: [small(px * keep, 1e-7), small(py * keep, 1e-7), small(pz * keep, 1e-7)],
  };
  phi = Math.min(Math.PI - POLE_MARGIN, Math.max(POLE_MARGIN, phi));
  if (state.auto) {
    const { from, to, spring } = state.auto;
    const progress = stepSpring({ ...state.auto.progress }, 1, spring, dt);
    if (springSettled(progress, 1, FLIGHT_DONE)) return { ...next, ...to, auto: null };
    const s = Math.min(1, Math.max(0, progress.value));
    return {
      ...next,
      theta: lerp(from.theta, to.theta, s),
      phi: lerp(from.phi, to.phi, s),
      zoom: from.zoom ** (1 - s) * to.zoom ** s,
      target: lerp3(from.target, to.target, s),
      anchor: lerp3(from.anchor, to.anchor, s),
      auto: { ...state.auto, progress },
    };
  }
  if (autoRotate && now - state.lastInteraction > AUTO_ROTATE_AFTER_MS) theta -= AUTO_ROTATE_RATE * dt;
  return { ...next, theta, phi, anchor };
}

/** A wheel delta in pixels: lines × 16, pages × the canvas height, clamped to ±300. */
export function wheelPixels(delta: number, deltaMode: number, canvasHeight: number): number {
  const pixels = deltaMode === 1 ? delta * 16 : deltaMode === 2 ? delta * canvasHeight : delta;
  return Math.min(300, Math.max(-300, pixels));
}

/** Past this many pixels from its start a press is a drag, not a click. */
export const DRAG_THRESHOLD = 4;
export const isDrag = (dx: number, dy: number) => Math.hypot(dx, dy) > DRAG_THRESHOLD;

export interface ProjectedNode {
  /** Window pixels. */
  readonly x: number;
  readonly y: number;
  /** Distance in front of the camera; not above 0 when behind. */
  readonly depth: number;
  /** On-screen radius in pixels. */
  readonly radius: number;
}

/** The node under the pointer: the closest hit, the nearer in depth when two are within a pixel; -1 for none. */
export function pick(nodes: readonly ProjectedNode[], x: number, y: number): number {
  let best = -1;
  let bestDistance = Infinity;
  nodes.forEach((node, i) => {
    if (node.depth <= 0) return;
    const distance = Math.hypot(node.x - x, node.y - y);
    if (distance > Math.max(6, node.radius + 4)) return;
    const current = nodes[best];
    const tie = current !== undefined && Math.abs(distance - bestDistance) <= 1;
    if ((tie && node.depth < current.depth) || (!tie && distance < bestDistance)) {
      best = i;
      bestDistance = distance;
    }
  });
  return best;
}

/** How long ago something was kept, in the drawer's and hover card's words. */
export function ageWords(createdMs: number, nowMs: number): string {
  const d = Math.round((nowMs - createdMs) / 86_400_000);
  if (d <= 0) return 'today';
  if (d === 1) return 'yesterday';
  if (d < 30) return `${d} days ago`;
  if (d < 365) return `${Math.round(d / 30)} mo ago`;
  return `${(d / 365).toFixed(1)} y ago`;
}

export const LABEL_HEIGHT = 22;
/** A label's width until it has been measured. */
export const LABEL_WIDTH_GUESS = 128;

export interface LabelArea {
  readonly left: number;
  readonly top: number;
  readonly right: number;
  readonly bottom: number;
}

/** Where labels may stand in a canvas: below the bar, above the toolbar, clear of the left panel. */
export function labelArea(width: number, height: number): LabelArea {
  return { left: Math.min(300, 0.29 * width) + 8, top: 82, right: width - 8, bottom: height - 90 };
}

export interface LabelBox {
  /** Centre, in pixels. */
  readonly x: number;
  /** Bottom edge, in pixels. */
  readonly y: number;
  readonly width: number;
  readonly inFront: boolean;
}

/**
 * Which labels show, decided in list order: in front, inside the area and,
 * unless all labels are on, clear of every label already shown by 8 px across
 * and 5 px down.
 */
export function packLabels(boxes: readonly LabelBox[], area: LabelArea, showAll: boolean): boolean[] {
  const shown: { l: number; t: number; r: number; b: number }[] = [];
  return boxes.map((box) => {
    const l = box.x - box.width / 2;
    const r = box.x + box.width / 2;
    const b = box.y;
    const t = b - LABEL_HEIGHT;
    if (!box.inFront || l < area.left || r > area.right || t < area.top || b > area.bottom) return false;
    if (!showAll && shown.some((o) => l < o.r + 8 && r > o.l - 8 && t < o.b + 5 && b > o.t - 5)) return false;
    shown.push({ l, t, r, b });
    return true;
  });
}
