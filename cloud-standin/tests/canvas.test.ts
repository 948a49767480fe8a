import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { ApiError } from '../../web/src/lib/cloud/cloud-client';
import { startTestStandin, type TestStandin } from './support/standin';

interface Stored {
  readonly id: string;
  readonly name: string;
  readonly view_type?: string;
  readonly cards: unknown;
}

const statusOf = async (call: Promise<unknown>) =>
  call.then(
    () => 200,
    (error: ApiError) => error.status,
  );

describe('canvas dashboards', () => {
  let t: TestStandin;
  let canvas: Stored;

  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
    const list = await t.api.dashboards.list<Stored[]>();
    canvas = list.find((entry) => entry.view_type === 'canvas') as Stored;
  });
  afterEach(() => t.close());

  it('holds a canvas of two text nodes joined by an edge for the personal account', () => {
    expect(canvas).toMatchObject({ name: 'Harbour plans' });
    const board = canvas.cards as {
      nodes: { id: string; type: string }[];
      edges: { fromNode: string; toNode: string }[];
    };
    expect(board.nodes.map((node) => node.type)).toEqual(['text', 'text']);
    expect(board.edges).toEqual([
      expect.objectContaining({ fromNode: board.nodes[0]!.id, toNode: board.nodes[1]!.id }),
    ]);
  });

  it('keeps a saved board as the cards, answers the dashboard and journals the save', async () => {
    const board = { nodes: [{ id: 'node-1', type: 'text', x: 0, y: 0 }], edges: [] };
    const saved = await t.api.dashboards.updateCanvas<Stored>(canvas.id, board);
    expect(saved).toMatchObject({ id: canvas.id, name: 'Harbour plans', view_type: 'canvas', cards: board });
    expect(await t.api.dashboards.get(canvas.id)).toEqual(saved);
    const journal = await t.control('/journal?operation=dashboards.updateCanvas');
    expect((journal.body.entries as { status: number }[]).map((entry) => entry.status)).toEqual([200]);
  });

  it('refuses a board it cannot keep, a dashboard it does not hold, and through the failure switch', async () => {
    expect(await statusOf(t.api.dashboards.updateCanvas('nothing', { nodes: [], edges: [] }))).toBe(404);
    expect(await statusOf(t.api.dashboards.updateCanvas(canvas.id, { nodes: {}, edges: [] }))).toBe(400);
    expect(await statusOf(t.api.dashboards.updateCanvas(canvas.id, { nodes: ['x'], edges: [] }))).toBe(400);
    await t.control('/fail-next', { method: 'POST', body: { operation: 'dashboards.updateCanvas' } });
    expect(await statusOf(t.api.dashboards.updateCanvas(canvas.id, { nodes: [], edges: [] }))).toBe(500);
    expect(await t.api.dashboards.get(canvas.id)).toEqual(canvas);
  });
});
