// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { addJoinedNode, canConnect, duplicateNodes, placeNode, pressSelection, removeNodes } from './edits';
import { pushHistory, undoHistory } from './history';
import { fileNodeMinHeight, makeId, makeNode, readCanvas, type CanvasDoc } from './model';

const a = makeNode('text', 0, 0, 'a');
const b = makeNode('text', 400, 10, 'b');
const c = makeNode('file', 0, 400, 'c');
const joined: CanvasDoc = {
  nodes: [a, b, c],
  edges: [{ id: 'e1', fromNode: 'a', toNode: 'b', fromSide: 'right', toSide: 'left' }],
};

describe('connecting', () => {
  it.each([
    ['a node to itself', 'a', 'a', false],
    ['nodes already joined', 'a', 'b', false],
    ['nodes already joined the other way round', 'b', 'a', false],
    ['a node that is not on the board', 'a', 'zz', false],
    ['two nodes not joined yet', 'a', 'c', true],
  ])('%s: %s', (_label, from, to, allowed) => {
    expect(canConnect(joined, from, to)).toBe(allowed);
  });

  it('centres a node made from an edge drop and joins it from the source', () => {
    const doc = addJoinedNode(
      joined,
      'media',
      { x: 1000, y: 100 },
      { nodeId: 'b', side: 'bottom' },
      { node: 'n', edge: 'e' },
    );
    expect(doc.nodes.at(-1)).toMatchObject({ id: 'n', type: 'media', x: 800, y: -50, width: 400, height: 300 });
    expect(doc.edges.at(-1)).toEqual({ id: 'e', fromNode: 'b', toNode: 'n', fromSide: 'right', toSide: 'left' });
  });

  it('keeps the drag side, to the top, when the source is gone', () => {
    const doc = addJoinedNode(
      joined,
      'text',
      { x: 0, y: 0 },
      { nodeId: 'gone', side: 'left' },
      { node: 'n', edge: 'e' },
    );
    expect(doc.edges.at(-1)).toEqual({ id: 'e', fromNode: 'gone', toNode: 'n', fromSide: 'left', toSide: 'top' });
  });
});

describe('editing the board', () => {
  it('copies two joined nodes 30 units right and down, unjoined', () => {
    let count = 0;
    const doc = duplicateNodes(joined, new Set(['a', 'b']), () => `copy-${++count}`);
    expect(doc.nodes.slice(3)).toEqual([
      { ...a, id: 'copy-1', x: 30, y: 30 },
      { ...b, id: 'copy-2', x: 430, y: 40 },
    ]);
    expect(doc.edges).toEqual(joined.edges);
  });

  it('removes the nodes with every edge touching them', () => {
    expect(removeNodes(joined, new Set(['b']))).toEqual({ nodes: [a, c], edges: [] });
  });

  it('refreshes the stored sides of a moved node’s edges', () => {
    const doc = placeNode(joined, 'b', { x: 0, y: 600 });
    expect(doc.nodes[1]).toMatchObject({ x: 0, y: 600 });
    expect(doc.edges[0]).toMatchObject({ fromSide: 'bottom', toSide: 'top' });
  });

  it.each([
    ['a press on an unselected node clears the selection', ['a'], 'b', false, []],
    ['a press on a selected node keeps the selection', ['a', 'b'], 'b', false, ['a', 'b']],
    ['Shift adds a node', ['a'], 'b', true, ['a', 'b']],
    ['Shift takes a selected node out', ['a', 'b'], 'b', true, ['a']],
  ])('%s', (_label, before, id, shift, after) => {
    expect([...pressSelection(new Set(before), id, shift)]).toEqual(after);
  });
});

describe('undo history', () => {
  const docs = Array.from({ length: 32 }, (_, i): CanvasDoc => ({
    nodes: [makeNode('text', i, 0, `n${i}`)],
    edges: [],
  }));

  it('goes back through two changes to the original document', () => {
    let history = pushHistory([], docs[0]!);
    history = pushHistory(history, docs[1]!);
    const first = undoHistory(history)!;
    expect(first.doc).toBe(docs[1]);
    const second = undoHistory(first.history)!;
    expect(second.doc).toBe(docs[0]);
    expect(undoHistory(second.history)).toBeNull();
  });

  it('keeps the newest 30 of 31 changes', () => {
    const history = docs.slice(0, 31).reduce(pushHistory, [] as readonly CanvasDoc[]);
    expect(history).toHaveLength(30);
    expect(history[0]).toBe(docs[1]);
    expect(history.at(-1)).toBe(docs[30]);
  });
});

describe('the model', () => {
  it('makes ids of a prefix, the time and four base-36 characters', () => {
    let i = 0;
    const digits = [0, 10 / 36, 35 / 36, 0.5];
    expect(makeId('node', 1700000000000, () => digits[i++]!)).toBe('node-1700000000000-0azi');
    expect(makeId('edge')).toMatch(/^edge-\d+-[0-9a-z]{4}$/);
  });

  it('sizes a file node for its items', () => {
    expect([0, 1, 2, 3].map(fileNodeMinHeight)).toEqual([100, 121, 154, 187]);
  });

  it.each([
    ['a list of cards', [{ id: 'card-1' }], { nodes: [], edges: [] }],
    ['nothing', null, { nodes: [], edges: [] }],
    [
      'a board without edges',
      { nodes: [{ id: 'a', type: 'text', x: 1, y: 2, width: 300, height: 200, content: 'hi' }] },
      { nodes: [{ id: 'a', type: 'text', x: 1, y: 2, width: 300, height: 200, content: 'hi' }], edges: [] },
    ],
    [
      'a board with an edge to a node that is not there',
      {
        nodes: [
          { id: 'a', type: 'text' },
          { id: 'b', type: 'weird' },
        ],
        edges: [{ id: 'e', fromNode: 'a', toNode: 'b', fromSide: 'right', toSide: 'left' }],
      },
      { nodes: [{ id: 'a', type: 'text', x: 0, y: 0, width: 300, height: 200, content: '' }], edges: [] },
    ],
  ])('reads %s', (_label, cards, doc) => {
    expect(readCanvas(cards)).toEqual(doc);
  });
});
