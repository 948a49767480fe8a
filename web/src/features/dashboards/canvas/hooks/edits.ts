// Editing operations on the document, each giving a new document.
import { edgeSides } from './geometry';
import {
  fileNodeMinHeight,
  makeId,
  makeNode,
  type CanvasDoc,
  type CanvasEdge,
  type CanvasNode,
  type FileItem,
  type NodeType,
  type Point,
  type Rect,
  type Side,
} from './model';

/** An edge may join two different nodes that are not joined yet, in either direction. */
export function canConnect(doc: CanvasDoc, from: string, to: string): boolean {
  if (from === to) return false;
  const ids = new Set(doc.nodes.map((node) => node.id));
  if (!ids.has(from) || !ids.has(to)) return false;
  return !doc.edges.some(
    (edge) => (edge.fromNode === from && edge.toNode === to) || (edge.fromNode === to && edge.toNode === from),
  );
}

export function addEdge(doc: CanvasDoc, edge: Omit<CanvasEdge, 'id'>, id: string = makeId('edge')): CanvasDoc {
  return canConnect(doc, edge.fromNode, edge.toNode) ? { ...doc, edges: [...doc.edges, { id, ...edge }] } : doc;
}

export const addNode = (doc: CanvasDoc, node: CanvasNode): CanvasDoc => ({ ...doc, nodes: [...doc.nodes, node] });

/** Removes the nodes and every edge touching them. */
export function removeNodes(doc: CanvasDoc, ids: ReadonlySet<string>): CanvasDoc {
  return {
    nodes: doc.nodes.filter((node) => !ids.has(node.id)),
    edges: doc.edges.filter((edge) => !ids.has(edge.fromNode) && !ids.has(edge.toNode)),
  };
}

export const removeEdge = (doc: CanvasDoc, id: string): CanvasDoc => ({
  ...doc,
  edges: doc.edges.filter((edge) => edge.id !== id),
});

/** Copies of the nodes 30 units right and down, with new ids; edges are not copied. */
export function duplicateNodes(
  doc: CanvasDoc,
  ids: ReadonlySet<string>,
  newId: () => string = () => makeId('node'),
): CanvasDoc {
  const copies = doc.nodes
    .filter((node) => ids.has(node.id))
    .map((node) => ({ ...node, id: newId(), x: node.x + 30, y: node.y + 30 }));
  return { ...doc, nodes: [...doc.nodes, ...copies] };
}

export function updateNode(doc: CanvasDoc, id: string, change: Partial<CanvasNode>): CanvasDoc {
  return { ...doc, nodes: doc.nodes.map((node) => (node.id === id ? { ...node, ...change } : node)) };
}

/** A node's new rectangle, with the stored sides of its edges recomputed. */
export function placeNode(doc: CanvasDoc, id: string, rect: Partial<Rect>): CanvasDoc {
  const moved = updateNode(doc, id, rect);
  const byId = new Map(moved.nodes.map((node) => [node.id, node]));
  return {
    ...moved,
    edges: moved.edges.map((edge) => {
      if (edge.fromNode !== id && edge.toNode !== id) return edge;
      const from = byId.get(edge.fromNode);
      const to = byId.get(edge.toNode);
      return from && to ? { ...edge, ...edgeSides(from, to) } : edge;
    }),
  };
}

/** A node of a kind centred at a point, joined from the node an edge was dragged out of. */
export function addJoinedNode(
  doc: CanvasDoc,
  type: NodeType,
  at: Point,
  source: { nodeId: string; side: Side },
  ids: { node: string; edge: string } = { node: makeId('node'), edge: makeId('edge') },
): CanvasDoc {
  const blank = makeNode(type, 0, 0, ids.node);
  const node = { ...blank, x: at.x - blank.width / 2, y: at.y - blank.height / 2 };
  const from = doc.nodes.find((n) => n.id === source.nodeId);
  // A source removed while the menu was open keeps the side it was dragged from.
  const sides = from ? edgeSides(from, node) : { fromSide: source.side, toSide: 'top' as const };
  const edge = { id: ids.edge, fromNode: source.nodeId, toNode: node.id, ...sides };
  return { nodes: [...doc.nodes, node], edges: [...doc.edges, edge] };
}

/** The selection after a press on a node: Shift toggles it; a plain press on an unselected node selects nothing else. */
export function pressSelection(selected: ReadonlySet<string>, id: string, shift: boolean): ReadonlySet<string> {
  if (shift) {
    const next = new Set(selected);
    if (next.has(id)) next.delete(id);
    else next.add(id);
    return next;
  }
  return selected.has(id) ? selected : new Set();
}

/** Takes an item out of a file node; a node left without items loses its picture too. */
export function removeItem(doc: CanvasDoc, nodeId: string, itemId: string): CanvasDoc {
  return {
    ...doc,
    nodes: doc.nodes.map((node) => {
      if (node.id !== nodeId) return node;
      const items = (node.items ?? []).filter((item) => item.id !== itemId);
      if (items.length > 0 || node.mediaMode === undefined) return { ...node, items };
      const { mediaMode: _mode, url: _url, ...rest } = node;
      return { ...rest, items };
    }),
  };
}

/** Puts items into a file node at an index (the end when it lies outside the list); the node grows to hold them. */
export function insertItems(doc: CanvasDoc, nodeId: string, index: number, added: readonly FileItem[]): CanvasDoc {
  return {
    ...doc,
    nodes: doc.nodes.map((node) => {
      if (node.id !== nodeId) return node;
      const items = [...(node.items ?? [])];
      items.splice(index >= 0 && index <= items.length ? index : items.length, 0, ...added);
      return { ...node, items, height: Math.max(node.height, fileNodeMinHeight(items.length)) };
    }),
  };
}

/**
 * Moves an item to where a reorder drag ended: `target` counts the rows as
 * they stood, so a target after the start is one less once the item is out.
 */
export function moveItem(doc: CanvasDoc, nodeId: string, from: number, target: number): CanvasDoc {
  const node = doc.nodes.find((n) => n.id === nodeId);
  const items = [...(node?.items ?? [])];
  const to = target > from ? target - 1 : target;
  if (!node || to === from || from < 0 || from >= items.length) return doc;
  const [moved] = items.splice(from, 1);
  items.splice(to, 0, moved!);
  return updateNode(doc, nodeId, { items });
}
