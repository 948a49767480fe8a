// How each node, link and spark looks for a selection, a hover, the filters'
// emphasis and the all-labels switch. Pure, so a style change rewrites only
// the attributes the drawing reads.
import { memoryCategories } from '../model';
import { DIMMED_LINK_COLOR, LIVE_COLOR } from './look';
import type { GlobeData } from './runtime';

export const HIGHLIGHT_LABELS = 9;
export const HIGHLIGHT_LINKS = 72;
export const PARTICLE_LINKS = 24;
export const MAX_LABELS = 240;
/** Part of a link a spark runs in a second. */
export const SPARK_SPEED = 0.36;

export interface Highlight {
  readonly focus: number | null;
  readonly nodes: ReadonlySet<number>;
  readonly labelOk: ReadonlySet<number>;
  readonly links: readonly number[];
  readonly particles: readonly number[];
}

export const NO_HIGHLIGHT: Highlight = { focus: null, nodes: new Set(), labelOk: new Set(), links: [], particles: [] };

const neighbourOf = (data: GlobeData, link: number, i: number) =>
  (data.links.a[link] as number) === i ? (data.links.b[link] as number) : (data.links.a[link] as number);

/** The focus node's neighbourhood: its neighbours, the best-connected nine of them, its first links. */
export function highlightOf(data: GlobeData, focus: number | null): Highlight {
  if (focus === null || focus < 0 || focus >= data.n) return NO_HIGHLIGHT;
  const incident = data.links.incident[focus] ?? [];
  const neighbours = [...new Set(incident.map((k) => neighbourOf(data, k, focus)))];
  const byDegree = [...neighbours].sort((x, y) => (data.degree[y] as number) - (data.degree[x] as number) || x - y);
  const links = incident.slice(0, HIGHLIGHT_LINKS);
  return {
    focus,
    nodes: new Set([focus, ...neighbours]),
    labelOk: new Set(byDegree.slice(0, HIGHLIGHT_LABELS)),
    links,
    particles: links.slice(0, PARTICLE_LINKS),
  };
}

export const LABEL_NONE = 0;
export const LABEL_PLAIN = 1;
export const LABEL_HUB = 2;
export const LABEL_SELECTED = 3;

export interface StyleInput {
  readonly selected: number | null;
  readonly hovered: number | null;
  readonly highlight: Highlight;
  readonly showAllLabels: boolean;
  /** Per node; null for full emphasis everywhere. */
  readonly emphasis: Float32Array | null;
}

export interface GlobeStyle {
  readonly alpha: Float32Array;
  readonly haloAlpha: Float32Array;
  readonly scale: Float32Array;
  readonly label: Uint8Array;
  readonly labelOpacity: Float32Array;
  /** Labelled nodes, the focus node first, then by degree; at most 240. */
  readonly labels: readonly number[];
}

export function styleOf(data: GlobeData, input: StyleInput): GlobeStyle {
  const { selected, hovered, highlight, showAllLabels, emphasis } = input;
  const focusActive = selected !== null || hovered !== null;
  const hubs = new Set(Array.from(data.hubs).filter((h) => h >= 0));
  const alpha = new Float32Array(data.n);
  const haloAlpha = new Float32Array(data.n);
  const scale = new Float32Array(data.n);
  const label = new Uint8Array(data.n);
  const labelOpacity = new Float32Array(data.n);
  const labelled: number[] = [];
  for (let i = 0; i < data.n; i += 1) {
    const e = emphasis ? (emphasis[i] ?? 1) : 1;
    const lit = highlight.nodes.has(i);
    const dimmed = focusActive && !lit;
    const isSelected = i === selected;
    const raised = focusActive && lit;
    alpha[i] = (dimmed ? 0.19 : isSelected ? 1 : raised ? 0.95 : 0.9) * e;
    haloAlpha[i] = (dimmed ? 0 : isSelected ? 0.22 : raised ? 0.05 : 0.06) * e;
    scale[i] = isSelected ? 1.5 : raised ? 1.15 : 1;
    const shown =
      showAllLabels ||
      isSelected ||
      i === hovered ||
      (focusActive && highlight.labelOk.has(i)) ||
      (!focusActive && hubs.has(i));
    if (!shown) continue;
    label[i] = isSelected ? LABEL_SELECTED : !focusActive && hubs.has(i) ? LABEL_HUB : LABEL_PLAIN;
    labelOpacity[i] = dimmed ? 0 : 0.94 * e;
    labelled.push(i);
  }
  const focus = highlight.focus ?? selected ?? hovered;
  labelled.sort(
    (x, y) =>
      Number(y === focus) - Number(x === focus) || (data.degree[y] as number) - (data.degree[x] as number) || x - y,
  );
  return { alpha, haloAlpha, scale, label, labelOpacity, labels: labelled.slice(0, MAX_LABELS) };
}

/** A node's colour: its category's, or the live colour while it is new. */
export function nodeColor(data: GlobeData, i: number): string {
  if (data.live[i]) return LIVE_COLOR;
  return memoryCategories[data.category[i] as number]?.color ?? '#ffffff';
}

export interface LinkLook {
  /** Per link: the colour it is drawn in, and its alpha (0: not drawn). */
  readonly color: readonly string[];
  readonly alpha: Float32Array;
}

/**
 * Focused: the highlighted links in their selected end's colour, else their
 * second end's. Idle: the quiet links faintly, in their first end's colour.
 * A link whose coloured end a filter dims takes the dimmed colour.
 */
export function linkLook(data: GlobeData, input: StyleInput): LinkLook {
  const { selected, hovered, highlight, emphasis } = input;
  const focusActive = selected !== null || hovered !== null;
  const color: string[] = new Array<string>(data.links.count);
  const alpha = new Float32Array(data.links.count);
  const lit = new Set(highlight.links);
  for (let k = 0; k < data.links.count; k += 1) {
    const a = data.links.a[k] as number;
    const b = data.links.b[k] as number;
    const end = focusActive ? (a === selected ? a : b) : a;
    const dimmed = emphasis !== null && (emphasis[end] ?? 1) < 1;
    color[k] = dimmed ? DIMMED_LINK_COLOR : nodeColor(data, end);
    alpha[k] = focusActive ? (lit.has(k) ? 0.48 : 0) : data.links.quiet[k] ? 0.085 : 0;
  }
  return { color, alpha };
}

export interface Sparks {
  /** Per spark, the link it runs on, or -1 when hidden. */
  readonly link: Int32Array;
  /** Per spark, how far along its link, from 0 to 1. */
  readonly t: Float32Array;
}

export function sparkPoolSize(data: GlobeData): number {
  let ambient = 0;
  for (let k = 0; k < data.links.count; k += 1) ambient += data.links.ambient[k] as number;
  return Math.max(1, 2 * PARTICLE_LINKS + ambient);
}

/** Focused: two sparks per particle link, at its start and halfway. Idle with motion: one per ambient link. */
export function assignSparks(data: GlobeData, highlight: Highlight, focusActive: boolean, motionOn: boolean): Sparks {
  const size = sparkPoolSize(data);
  const link = new Int32Array(size).fill(-1);
  const t = new Float32Array(size);
  let s = 0;
  if (focusActive) {
    for (const k of highlight.particles) {
      link[s] = k;
      t[s++] = 0;
      link[s] = k;
      t[s++] = 0.5;
    }
  } else if (motionOn) {
    for (let k = 0; k < data.links.count && s < size; k += 1) {
      if (!data.links.ambient[k]) continue;
      link[s] = k;
      t[s++] = (k * 0.37) % 1;
    }
  }
  return { link, t };
}

/** Moves every shown spark along its link by `dt` seconds, wrapping at the end. */
export function advanceSparks(sparks: Sparks, dt: number): void {
  for (let s = 0; s < sparks.t.length; s += 1) {
    if ((sparks.link[s] as number) < 0) continue;
    sparks.t[s] = ((sparks.t[s] as number) + SPARK_SPEED * dt) % 1;
  }
}
