import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { queryClient } from '../../lib/query-client';
import type { Block } from '../../lib/schema-widget/schema';
import { useNotificationStore } from '../../stores/notification-store';
import { at, cloud } from '../../test/cloud';
import { SchemaWidget } from './schema-widget';

const clock = { now: () => 1_700_000_000_000, setTimeout, clearTimeout };

function draw(block: Block) {
  const ui = (next: Block) => (
    <QueryClientProvider client={queryClient}>
      <SchemaWidget schema={{ blocks: [next] }} clock={clock} random={() => 0.5} />
    </QueryClientProvider>
  );
  const view = render(ui(block));
  return { ...view, redraw: (next: Block) => view.rerender(ui(next)) };
}

type Data = Record<string, unknown>;

afterEach(() => vi.restoreAllMocks());

/** Answers the collection's records from `current()`, and notes each record write; `refuse` lists ids whose writes fail. */
function board(current: () => Array<[string, Data]>, refuse: readonly string[] = []) {
  const writes: Array<[string, string, unknown]> = [];
  cloud.use(
    http.get(at('/data-collections/:id/records'), () => {
      const records = current().map(([id, data]) => ({ id, data, created_at: '2026-02-03T10:00:00Z' }));
      return HttpResponse.json({ records, total: records.length });
    }),
    http.patch(at('/data-records/:id'), async ({ request, params }) => {
      writes.push(['PATCH', String(params.id), await request.json()]);
      return refuse.includes(String(params.id))
        ? HttpResponse.json({ detail: 'nope' }, { status: 500 })
        : HttpResponse.json({ id: params.id });
    }),
  );
  return writes;
}

const kanban = (more: Partial<Block> = {}): Block => ({
  type: 'kanban',
  dataBinding: { sourceType: 'collection', sourceId: 'collection:tasks' },
  groupField: 'status',
  titleField: 'title',
  ...more,
});

const column = (name: string) => document.querySelector<HTMLElement>(`[data-column="${CSS.escape(name)}"]`)!;
const cardsIn = (name: string) =>
  [...column(name).querySelectorAll('[data-card-id]')].map((card) => card.getAttribute('data-card-id'));
const summaries = () => useNotificationStore.getState().notifications.map((n) => n.summary);

describe('the kanban board', () => {
  it('keeps a column that empties, reading "Empty", after the configured ones', async () => {
    let records: Array<[string, Data]> = [['r1', { title: 'Fix', status: 'Review' }]];
    board(() => records);
    const view = draw(kanban({ columns: ['Todo'] }));
    await screen.findByText('Fix');
    expect([...document.querySelectorAll('[data-column]')].map((c) => c.getAttribute('data-column'))).toEqual([
      'Todo',
      'Review',
    ]);
    records = [['r1', { title: 'Fix', status: 'Done' }]];
    view.redraw(kanban({ columns: ['Todo'], dataBinding: { sourceType: 'collection', sourceId: 'tasks', limit: 9 } }));
    await waitFor(() => expect(cardsIn('Done')).toEqual(['r1']));
    expect(within(column('Review')).getByText('Empty')).toBeInTheDocument();
    expect(within(column('Review')).getByText('0')).toBeInTheDocument();
  });

  it('shows an empty board, and a load failure', async () => {
    board(() => []);
    draw(kanban());
    expect(await screen.findByText('Empty board')).toBeInTheDocument();
    expect(screen.getByText('Ask Olvy to populate')).toBeInTheDocument();
    cloud.use(http.get(at('/data-collections/:id/records'), () => new HttpResponse(null, { status: 500 })));
    draw(kanban({ dataBinding: { sourceType: 'collection', sourceId: 'gone' } }));
    expect(await screen.findByText('Kanban error')).toBeInTheDocument();
  });

  it('renames a column with its blanks, writing every card; a card whose write failed keeps the old name', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const writes = board(
      () => [
        ['r1', { title: 'One', status: 'Todo' }],
        ['r2', { title: 'Two', status: 'Todo' }],
      ],
      ['r2'],
    );
    draw(kanban());
    fireEvent.doubleClick(await screen.findByRole('heading', { name: 'Todo' }));
    const input = screen.getByRole('textbox', { name: 'Column name' });
    fireEvent.change(input, { target: { value: ' Review ' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    await waitFor(() =>
      expect(summaries()).toEqual(["Couldn't rename 1 of those cards — they kept the old name. Try again."]),
    );
    expect([cardsIn(' Review '), cardsIn('Todo')]).toEqual([['r1'], ['r2']]);
    expect(writes).toEqual([
      ['PATCH', 'r1', { data: { status: ' Review ' } }],
      ['PATCH', 'r2', { data: { status: ' Review ' } }],
    ]);
    expect(errors).toHaveBeenCalledWith('[kanban] Column rename failed for', 1, 'records');
    const notice = useNotificationStore.getState().notifications[0];
    expect(notice).toMatchObject({ type: 'failure', agentName: 'System', timestamp: '2023-11-14T22:13:20.000Z' });
    expect(notice?.id).toBe('kanban-error-1700000000000-iiiiii');
  });

  it('takes the old name back when every write of a rename failed, and cancels an all-blank name', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const writes = board(() => [['r1', { title: 'One', status: 'Todo' }]], ['r1']);
    draw(kanban());
    fireEvent.doubleClick(await screen.findByRole('heading', { name: 'Todo' }));
    fireEvent.change(screen.getByRole('textbox', { name: 'Column name' }), { target: { value: '   ' } });
    fireEvent.blur(screen.getByRole('textbox', { name: 'Column name' }));
    expect(writes).toEqual([]);
    fireEvent.doubleClick(screen.getByRole('heading', { name: 'Todo' }));
    fireEvent.change(screen.getByRole('textbox', { name: 'Column name' }), { target: { value: 'Doing' } });
    fireEvent.keyDown(screen.getByRole('textbox', { name: 'Column name' }), { key: 'Enter' });
    await waitFor(() =>
      expect(summaries()).toEqual(["Couldn't rename that column. It's back to its old name — try again."]),
    );
    expect(cardsIn('Todo')).toEqual(['r1']);
    expect(document.querySelector('[data-column="Doing"]')).toBeNull();
  });
});

describe('the record popover of a card', () => {
  async function openCard(name: string) {
    const card = (await screen.findByText(name)).closest<HTMLElement>('[data-card-id]')!;
    fireEvent.pointerDown(card, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerUp(window, { button: 0, clientX: 12, clientY: 12 });
    return screen.findByRole('dialog', { name: 'Details' });
  }

  async function edit(dialog: HTMLElement, shown: string, label: string, text: string) {
    fireEvent.click(within(dialog).getByRole('button', { name: shown }));
    const input = within(dialog).getByRole('textbox', { name: label });
    fireEvent.change(input, { target: { value: text } });
    fireEvent.keyDown(input, { key: 'Enter' });
  }

  it('opens on a press without a move, and saves an edit as the old value’s kind, without reloading the board', async () => {
    const writes = board(() => [['r1', { title: 'Fix', status: 'Todo', points: 1200, due_on: '2026-03-04' }]]);
    draw(kanban());
    const dialog = await openCard('Fix');
    expect(within(dialog).getByText('Due On')).toBeInTheDocument();
    expect(within(dialog).getByText('Mar 4, 2026')).toBeInTheDocument();
    expect(within(dialog).getByText('Created Feb 3, 2026')).toBeInTheDocument();
    await edit(dialog, '1,200', 'Points', '5');
    await waitFor(() => expect(writes).toEqual([['PATCH', 'r1', { data: { points: 5 } }]]));
    expect(within(dialog).getByRole('button', { name: '5' })).toBeInTheDocument();
    await edit(dialog, '5', 'Points', 'abc');
    await waitFor(() => expect(writes[1]).toEqual(['PATCH', 'r1', { data: { points: 'abc' } }]));
  });

  it('goes back to the stored value when the save failed, and says so', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    board(() => [['r1', { title: 'Fix', status: 'Todo', owner: 'Ada' }]], ['r1']);
    draw(kanban());
    const dialog = await openCard('Fix');
    await edit(dialog, 'Ada', 'Owner', 'Grace');
    await waitFor(() =>
      expect(summaries()).toEqual(["Couldn't save that card. Your edit wasn't applied — try again."]),
    );
    expect(within(dialog).getByRole('button', { name: 'Ada' })).toBeInTheDocument();
    expect(errors).toHaveBeenCalledWith('[kanban] Record save failed:', expect.anything());
    fireEvent.click(document.querySelector('[data-popover-backdrop]')!);
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
