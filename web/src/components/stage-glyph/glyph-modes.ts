// The nine glyph modes as scenes of dots (and a few lines) on a unit sphere:
// x to the right, y up, z towards the viewer, radii in sphere radii. Each
// mode is a pure function of the time and its tuned parameters.

export interface Dot {
  readonly x: number;
  readonly y: number;
  readonly z: number;
  /** In sphere radii. */
  readonly r: number;
  /** 0 (paper) to 1 (full ink). */
  readonly ink: number;
  readonly alpha: number;
}

export interface Line {
  readonly from: readonly [number, number, number];
  readonly to: readonly [number, number, number];
  readonly ink: number;
  readonly alpha: number;
  /** In sphere radii. */
  readonly width: number;
}

export interface Scene {
  readonly dots: readonly Dot[];
  readonly lines: readonly Line[];
}

export type Mode = 'globe' | 'orbits' | 'rubik' | 'wave' | 'web' | 'braid' | 'ribbon' | 'ring' | 'morph';

export interface ModeParams {
  /** Time units per second. */
  readonly speed: number;
  /** Dot counts are scaled by it; ring and density counts by its square root. */
  readonly count: number;
  /** Radii are scaled by it. */
  readonly size: number;
  /** Mode settings beyond the three common ones. */
  readonly extra: Readonly<Record<string, number>>;
}

type Vec = [number, number, number];

const TAU = Math.PI * 2;

const rotX = ([x, y, z]: Vec, a: number): Vec => [
  x,
  y * Math.cos(a) - z * Math.sin(a),
  y * Math.sin(a) + z * Math.cos(a),
];
const rotY = ([x, y, z]: Vec, a: number): Vec => [
  x * Math.cos(a) + z * Math.sin(a),
  y,
  -x * Math.sin(a) + z * Math.cos(a),
];
const rotZ = ([x, y, z]: Vec, a: number): Vec => [
  x * Math.cos(a) - y * Math.sin(a),
  x * Math.sin(a) + y * Math.cos(a),
  z,
];

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));
const smooth = (v: number) => {
  const c = clamp01(v);
  return c * c * (3 - 2 * c);
};
/** Front dots stronger than those behind. */
const depthAlpha = (z: number) => 0.3 + 0.7 * clamp01((z + 1) / 2);

const scaled = (base: number, factor: number, min: number) => Math.max(min, Math.round(base * factor));

/** Evenly spread points on the unit sphere. */
function fibonacciSphere(n: number): Vec[] {
  const points: Vec[] = [];
  const golden = Math.PI * (3 - Math.sqrt(5));
  for (let i = 0; i < n; i += 1) {
    const y = 1 - (2 * (i + 0.5)) / n;
    const r = Math.sqrt(1 - y * y);
    points.push([Math.cos(golden * i) * r, y, Math.sin(golden * i) * r]);
  }
  return points;
}

const dot = (p: Vec, r: number, ink: number, alpha: number): Dot => ({ x: p[0], y: p[1], z: p[2], r, ink, alpha });

// Latitude rings of dots turning about the axis, with a bright band scanning up and down.
function globe(t: number, { count, size, extra }: ModeParams): Scene {
  const rings = scaled(extra.rings!, Math.sqrt(count), 3);
  const band = Math.sin(t * 0.9) * 0.85;
  const dots: Dot[] = [];
  for (let i = 0; i < rings; i += 1) {
    const lat = -Math.PI / 2 + (Math.PI * (i + 0.5)) / rings;
    const y = Math.sin(lat);
    const rr = Math.cos(lat);
    const n = scaled(extra.density! * rr, Math.sqrt(count), 4);
    for (let j = 0; j < n; j += 1) {
      const lon = (TAU * j) / n + t * 0.5 + i * 0.3;
      const p = rotX([rr * Math.cos(lon), y, rr * Math.sin(lon)], extra.tilt!);
      const glow = clamp01(1 - Math.abs(y - band) / extra.band!);
      dots.push(
        dot(p, extra.dot! * size * (1 + 0.6 * glow), 0.35 + 0.65 * glow, depthAlpha(p[2]) * (0.45 + 0.55 * glow)),
      );
    }
  }
  return { dots, lines: [] };
}

// Faint tilted orbits with particles running along them, trailing, round a core.
function orbits(t: number, { count, size, extra }: ModeParams): Scene {
  const orbitCount = scaled(extra.orbits!, Math.sqrt(count), 2);
  const ghosts = scaled(extra.ghost!, Math.sqrt(count), 8);
  const particles = scaled(extra.particles!, count, 1);
  const trail = scaled(extra.trail!, Math.sqrt(count), 1);
  const radius = 0.82;
  const dots: Dot[] = [dot([0, 0, 0], extra.core! * size, 0.9, 0.95)];
  for (let k = 0; k < orbitCount; k += 1) {
    const tilt = 1.05 + (k * 1.2) / orbitCount;
    const node = (k * Math.PI) / orbitCount + t * 0.12;
    const place = (a: number) => rotY(rotX([Math.cos(a) * radius, 0, Math.sin(a) * radius], tilt), node);
    for (let g = 0; g < ghosts; g += 1) {
      const p = place((TAU * g) / ghosts);
      dots.push(dot(p, extra.dot! * size * 0.55, 0.5, 0.18 * depthAlpha(p[2])));
    }
    for (let m = 0; m < particles; m += 1) {
      const head = t * (1 + 0.35 * k) + (TAU * m) / particles + k;
      for (let s = 0; s <= trail; s += 1) {
        const p = place(head - s * 0.16);
        const fade = 1 - s / (trail + 1);
        dots.push(dot(p, extra.dot! * size * (0.6 + 0.6 * fade), 1, depthAlpha(p[2]) * fade));
      }
    }
  }
  return { dots, lines: [] };
}

// A dotted sphere whose slices turn a quarter, one after the other, about changing axes.
function rubik(t: number, { count, size, extra }: ModeParams): Scene {
  const points = fibonacciSphere(scaled(extra.points!, count, 24));
  const move = Math.floor(t);
  const turn = smooth((t - move - 0.15) / 0.7) * (Math.PI / 2) * (move % 2 === 0 ? 1 : -1);
  const axis = move % 3;
  const slice = ((move * 7) % 3) - 1;
  const inSlice = (c: number) => (slice < 0 ? c < -1 / 3 : slice > 0 ? c > 1 / 3 : Math.abs(c) <= 1 / 3);
  const turnAbout = (p: Vec): Vec => (axis === 0 ? rotX(p, turn) : axis === 1 ? rotY(p, turn) : rotZ(p, turn));
  const dots = points.map((p0) => {
    const moving = inSlice(p0[axis]!);
    const p = rotX(rotY(moving ? turnAbout(p0) : p0, 0.6 + t * 0.15), 0.45);
    return dot(p, extra.dot! * size * (moving ? 1.15 : 1), moving ? 1 : 0.55, depthAlpha(p[2]));
  });
  return { dots, lines: [] };
}

// Concentric rings whose radius ripples, as a voice would move them.
function wave(t: number, { count, size, extra }: ModeParams): Scene {
  const rings = scaled(extra.rings!, Math.sqrt(count), 2);
  const dots: Dot[] = [];
  for (let i = 0; i < rings; i += 1) {
    const base = 0.25 + (0.7 * (i + 1)) / rings;
    const n = scaled((extra.density! * (i + 1)) / rings, Math.sqrt(count), 10);
    for (let j = 0; j < n; j += 1) {
      const a = (TAU * j) / n;
      const ripple = Math.sin(5 * a - t * 3 + i * 0.9) * Math.sin(t * 1.3 + i);
      const r = base * (1 + extra.amplitude! * ripple);
      const p = rotX([r * Math.cos(a), r * Math.sin(a), 0], 0.35);
      dots.push(
        dot(p, extra.dot! * size, 0.5 + 0.5 * Math.abs(ripple), depthAlpha(p[2]) * (0.6 + 0.4 * Math.abs(ripple))),
      );
    }
  }
  return { dots, lines: [] };
}

// Nodes on a sphere joined where they are close, with signals travelling along the joins.
function web(t: number, { count, size, extra }: ModeParams): Scene {
  const nodes = fibonacciSphere(scaled(extra.nodes!, count, 8));
  const place = (p: Vec) => rotX(rotY(p, t * 0.35), 0.3);
  const placed = nodes.map(place);
  const edges: Array<[number, number, number]> = [];
  for (let a = 0; a < nodes.length; a += 1) {
    for (let b = a + 1; b < nodes.length; b += 1) {
      const d = Math.hypot(nodes[a]![0] - nodes[b]![0], nodes[a]![1] - nodes[b]![1], nodes[a]![2] - nodes[b]![2]);
      if (d < extra.threshold!) edges.push([a, b, d]);
    }
  }
  const lines: Line[] = edges.map(([a, b, d]) => ({
    from: placed[a]!,
    to: placed[b]!,
    ink: 0.6,
    alpha: 0.35 * (1 - d / extra.threshold!) * depthAlpha((placed[a]![2] + placed[b]![2]) / 2),
    width: extra.line! * size,
  }));
  const dots: Dot[] = placed.map((p) => dot(p, extra.dot! * size, 0.7, depthAlpha(p[2])));
  const signals = scaled(extra.signals!, count, 1);
  for (let s = 0; s < signals && edges.length > 0; s += 1) {
    const run = t * 0.6 + s * 1.7;
    const [a, b] = edges[(Math.floor(run) * 7 + s * 13) % edges.length]!;
    const f = run - Math.floor(run);
    const from = placed[a]!;
    const to = placed[b]!;
    const p: Vec = [from[0] + (to[0] - from[0]) * f, from[1] + (to[1] - from[1]) * f, from[2] + (to[2] - from[2]) * f];
    dots.push(dot(p, extra.dot! * size * 1.4, 1, Math.min(1, depthAlpha(p[2]) + 0.2)));
  }
  return { dots, lines };
}

// Three helical strands wound round one another inside a faint sphere.
function braid(t: number, { count, size, extra }: ModeParams): Scene {
  const dots: Dot[] = fibonacciSphere(scaled(extra.ghost!, count, 20)).map((p0) => {
    const p = rotY(p0, t * 0.2);
    return dot(p, extra.dot! * size * 0.6, 0.5, 0.14 * depthAlpha(p[2]));
  });
  const strands = Math.max(1, Math.round(extra.strands!));
  const n = scaled(extra.points!, count, 8);
  for (let s = 0; s < strands; s += 1) {
    for (let m = 0; m < n; m += 1) {
      const y = -0.9 + (1.8 * m) / (n - 1);
      const a = y * 2.6 + t * 1.6 + (TAU * s) / strands;
      const r = 0.5 * Math.sqrt(1 - y * y) + 0.05;
      const p = rotZ([r * Math.cos(a), y, r * Math.sin(a)], 0.35);
      dots.push(dot(p, extra.dot! * size, 0.75 + 0.25 * clamp01((p[2] + 1) / 2), depthAlpha(p[2])));
    }
  }
  return { dots, lines: [] };
}

const laneOffset = (lane: number, lanes: number, width: number) =>
  lanes === 1 ? 0 : (lane / (lanes - 1) - 0.5) * width;

// Lanes of a band wrapped round the sphere, wobbling as it turns.
function ribbon(t: number, { count, size, extra }: ModeParams): Scene {
  const lanes = scaled(extra.lanes!, Math.sqrt(count), 2);
  const n = scaled(extra.density!, Math.sqrt(count), 12);
  const dots: Dot[] = [];
  for (let l = 0; l < lanes; l += 1) {
    const v = laneOffset(l, lanes, extra.width!);
    for (let j = 0; j < n; j += 1) {
      const a = (TAU * j) / n + t * 0.6;
      const y = Math.max(-0.95, Math.min(0.95, v + extra.wobble! * Math.sin(2 * a + t * 1.3)));
      const rr = Math.sqrt(1 - y * y);
      const p = rotZ(rotX([rr * Math.cos(a), y, rr * Math.sin(a)], 0.5), 0.25);
      const centre = 1 - Math.abs(v) / (extra.width! || 1);
      dots.push(dot(p, extra.dot! * size, 0.55 + 0.45 * centre, depthAlpha(p[2])));
    }
  }
  return { dots, lines: [] };
}

// The ribbon seen face on: lanes as rings that breathe.
function ring(t: number, { count, size, extra }: ModeParams): Scene {
  const lanes = scaled(extra.lanes!, Math.sqrt(count), 2);
  const n = scaled(extra.density!, Math.sqrt(count), 12);
  const breathe = 1 + 0.07 * Math.sin(t * 1.4);
  const dots: Dot[] = [];
  for (let l = 0; l < lanes; l += 1) {
    const v = laneOffset(l, lanes, extra.width!);
    for (let j = 0; j < n; j += 1) {
      const a = (TAU * j) / n + t * 0.3;
      const r = (0.66 + v + extra.wobble! * Math.sin(3 * a + t * 1.1 + l)) * breathe;
      const p: Vec = [r * Math.cos(a), r * Math.sin(a), 0.3 * Math.sin(a - t)];
      const centre = 1 - Math.abs(v) / (extra.width! || 1);
      dots.push(dot(p, extra.dot! * size, 0.55 + 0.45 * centre, depthAlpha(p[2])));
    }
  }
  return { dots, lines: [] };
}

type Outline = (u: number) => [number, number];

const circle: Outline = (u) => [Math.cos(Math.PI / 2 + TAU * u), Math.sin(Math.PI / 2 + TAU * u)];
const polygon =
  (sides: number, start: number): Outline =>
  (u) => {
    const at = (u - Math.floor(u)) * sides;
    const edge = Math.floor(at);
    const f = at - edge;
    const corner = (k: number): [number, number] => [
      Math.cos(start + (TAU * k) / sides),
      Math.sin(start + (TAU * k) / sides),
    ];
    const [a, b] = [corner(edge), corner(edge + 1)];
    return [a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f];
  };
const OUTLINES: readonly Outline[] = [circle, polygon(3, Math.PI / 2), polygon(4, Math.PI / 4)];

// A dotted outline that becomes a circle, a triangle and a square in turn.
function morph(t: number, { count, size, extra }: ModeParams): Scene {
  const n = scaled(extra.points!, count, 12);
  const phase = t * 0.45;
  const step = Math.floor(phase);
  const f = smooth((phase - step - 0.25) / 0.5);
  const from = OUTLINES[step % 3]!;
  const to = OUTLINES[(step + 1) % 3]!;
  const dots: Dot[] = [];
  for (let i = 0; i < n; i += 1) {
    const u = i / n;
    const [ax, ay] = from(u);
    const [bx, by] = to(u);
    const p = rotY([(ax + (bx - ax) * f) * 0.85, (ay + (by - ay) * f) * 0.85, 0], 0.35 * Math.sin(t * 0.7));
    dots.push(dot(p, extra.dot! * size, 0.9, 0.75 + 0.25 * clamp01((p[2] + 1) / 2)));
  }
  return { dots, lines: [] };
}

export const MODES: Readonly<Record<Mode, (t: number, params: ModeParams) => Scene>> = {
  globe,
  orbits,
  rubik,
  wave,
  web,
  braid,
  ribbon,
  ring,
  morph,
};
