// Where every card stands on the board (board units, y downwards), the links
// between them, and the positions the user dragged cards to.
import type { KeyValueStorage } from '../../../lib/page/page-storage';
import { flatten, type TopologyNode } from './tree';

export const LAYOUT_KEY = 'olvy_topology_layout';
// Siblings stand a card's width and a gap apart, so the first layout shows every card whole.
export const COMPANION_SPACING = 280;
export const BOT_SPACING = 230;
export const COMPANION_ROW_Y = 130;
export const BOT_ROW_Y = 260;
const CARD_WIDTHS = [280, 260, 220] as const;

export interface Point {
  readonly x: number;
  readonly y: number;
}

export type LayoutOverrides = Readonly<Record<string, Point>>;

export interface PlacedNode {
  readonly node: TopologyNode;
  readonly parentId: string | null;
  readonly depth: number;
  /** The final position: the override when there is one. */
  readonly at: Point;
}

const rowStart = (count: number, spacing: number, centre: number) => centre - ((count - 1) * spacing) / 2;

/** Positions by node id, root first; a child is placed from its parent's computed place, not its override. */
export function placeTree(root: TopologyNode, overrides: LayoutOverrides = {}): Map<string, PlacedNode> {
  const computed = new Map<string, Point>([[root.id, { x: 0, y: 0 }]]);
  root.children.forEach((companion, i) => {
    const xc = rowStart(root.children.length, COMPANION_SPACING, 0) + i * COMPANION_SPACING;
    computed.set(companion.id, { x: xc, y: COMPANION_ROW_Y });
    companion.children.forEach((bot, j) => {
      computed.set(bot.id, { x: rowStart(companion.children.length, BOT_SPACING, xc) + j * BOT_SPACING, y: BOT_ROW_Y });
    });
  });
  const placed = new Map<string, PlacedNode>();
  for (const { node, parent, depth } of flatten(root)) {
    if (depth > 2) continue;
    const at = overrides[node.id] ?? computed.get(node.id) ?? { x: 0, y: 0 };
    placed.set(node.id, { node, parentId: parent?.id ?? null, depth, at });
  }
  return placed;
}

export interface CardBox {
  readonly left: number;
  readonly top: number;
  readonly width: number;
}

export function cardBox(at: Point, depth: number): CardBox {
  const width = CARD_WIDTHS[Math.min(depth, 2)] ?? CARD_WIDTHS[2];
  return { left: at.x - width / 2, top: at.y - 20, width };
}

/** The elbow from the parent's lower edge to the child's upper edge: down to the middle, across, down. */
export function elbowPath(parent: Point, child: Point): string {
  const fromY = parent.y + 22;
  const toY = child.y - 20;
  const midY = (fromY + toY) / 2;
  return `M ${parent.x} ${fromY} V ${midY} H ${child.x} V ${toY}`;
}

const isPoint = (value: unknown): value is Point =>
  typeof value === 'object' &&
  value !== null &&
  Number.isFinite((value as Point).x) &&
  Number.isFinite((value as Point).y);

/** The stored overrides; anything unreadable counts as none, and entries that are no point are dropped. */
export function readLayout(storage: KeyValueStorage): LayoutOverrides {
  const text = storage.get(LAYOUT_KEY);
  if (!text) return {};
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return {};
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return {};
  const out: Record<string, Point> = {};
  for (const [id, value] of Object.entries(parsed as Record<string, unknown>)) {
    if (isPoint(value)) out[id] = { x: value.x, y: value.y };
  }
  return out;
}

export function saveOverride(storage: KeyValueStorage, id: string, at: Point): LayoutOverrides {
  const next = { ...readLayout(storage), [id]: { x: at.x, y: at.y } };
  storage.set(LAYOUT_KEY, JSON.stringify(next));
  return next;
}
