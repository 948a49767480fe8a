// The canvas document: nodes and the edges joining them, read from a
// dashboard's `cards` when that holds a board.

export type Side = 'top' | 'right' | 'bottom' | 'left';
export type NodeType = 'text' | 'file' | 'media';

export interface FileItem {
  readonly id: string;
  readonly source: 'upload' | 'knowledge' | 'integration';
  readonly name: string;
  readonly file_path?: string;
  readonly knowledge_entry_id?: string;
  readonly provider?: string;
  readonly mime_type?: string;
  readonly url?: string;
}

export interface CanvasNode {
  readonly id: string;
  readonly type: NodeType;
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
  readonly content: string;
  readonly title?: string;
  readonly items?: readonly FileItem[];
  readonly file_ref?: string;
  readonly file_path?: string;
  readonly knowledge_entry_id?: string;
  readonly url?: string;
  readonly aspectRatio?: number;
  readonly mediaMode?: 'image' | 'video';
}

export interface CanvasEdge {
  readonly id: string;
  readonly fromNode: string;
  readonly toNode: string;
  readonly fromSide: Side;
  readonly toSide: Side;
}

export interface CanvasDoc {
  readonly nodes: readonly CanvasNode[];
  readonly edges: readonly CanvasEdge[];
}

export interface Rect {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

export interface Point {
  readonly x: number;
  readonly y: number;
}

export const EMPTY_DOC: CanvasDoc = { nodes: [], edges: [] };

/** The kinds in menu order, with their labels and default sizes. */
export const NODE_KINDS: readonly { type: NodeType; label: string; width: number; height: number }[] = [
  { type: 'text', label: 'Text', width: 300, height: 200 },
  { type: 'file', label: 'File', width: 300, height: 180 },
  { type: 'media', label: 'Media', width: 400, height: 300 },
];

export const kindOf = (type: NodeType) => NODE_KINDS.find((kind) => kind.type === type) ?? NODE_KINDS[0]!;

export const MIN_WIDTH = 150;
export const MIN_HEIGHT = 80;
export const ZOOM_MIN = 0.08;
export const ZOOM_MAX = 2.5;
export const GRID_CELL = 40;
/** The card is drawn this much larger than its node on every side; the margin holds the dots. */
export const CARD_MARGIN = 30;

/** A file node needs room for its header, its rows and its buttons. */
export const fileNodeMinHeight = (itemCount: number) => Math.max(100, 32 + 33 * itemCount + 12 + 44);

export const minHeightOf = (node: Pick<CanvasNode, 'type' | 'items'>) =>
  node.type === 'file' ? fileNodeMinHeight(node.items?.length ?? 0) : MIN_HEIGHT;

/** "node-", "edge-" or "item-" + milliseconds + "-" + four base-36 characters. */
export function makeId(prefix: string, now: number = Date.now(), random: () => number = Math.random): string {
  let tail = '';
  for (let i = 0; i < 4; i++) tail += Math.floor(random() * 36).toString(36);
  return `${prefix}-${now}-${tail}`;
}

export function makeNode(type: NodeType, x: number, y: number, id: string = makeId('node')): CanvasNode {
  const { width, height } = kindOf(type);
  return { id, type, x, y, width, height, content: '', ...(type === 'file' ? { items: [] } : {}) };
}

const SIDES: readonly Side[] = ['top', 'right', 'bottom', 'left'];
const NODE_TYPES: readonly NodeType[] = ['text', 'file', 'media'];

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);
const isSide = (value: unknown): value is Side => SIDES.includes(value as Side);

function readNode(value: unknown): CanvasNode | null {
  if (!isRecord(value) || typeof value.id !== 'string' || !NODE_TYPES.includes(value.type as NodeType)) return null;
  const type = value.type as NodeType;
  const kind = kindOf(type);
  return {
    ...value,
    id: value.id,
    type,
    x: isNumber(value.x) ? value.x : 0,
    y: isNumber(value.y) ? value.y : 0,
    width: isNumber(value.width) ? value.width : kind.width,
    height: isNumber(value.height) ? value.height : kind.height,
    content: typeof value.content === 'string' ? value.content : '',
    ...(Array.isArray(value.items) ? { items: value.items.filter(isRecord) as unknown as FileItem[] } : {}),
  };
}

/** The board held in a dashboard's `cards`: an object (not a list), else an empty board. Unusable parts are left out. */
export function readCanvas(cards: unknown): CanvasDoc {
  if (!isRecord(cards)) return EMPTY_DOC;
  const nodes = (Array.isArray(cards.nodes) ? cards.nodes : []).map(readNode).filter((n) => n !== null);
  const ids = new Set(nodes.map((node) => node.id));
  const edges = (Array.isArray(cards.edges) ? cards.edges : []).filter(
    (edge): edge is CanvasEdge =>
      isRecord(edge) &&
      typeof edge.id === 'string' &&
      ids.has(edge.fromNode as string) &&
      ids.has(edge.toNode as string) &&
      isSide(edge.fromSide) &&
      isSide(edge.toSide),
  );
  return { nodes, edges };
}
