import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { queryClient } from '../../lib/query-client';
import type { Block } from '../../lib/schema-widget/schema';
import { useNotificationStore } from '../../stores/notification-store';
import { at, cloud } from '../../test/cloud';
import { FilterBarBlock } from './action-blocks';
import { SchemaWidget } from './schema-widget';

const clock = { now: () => 1_700_000_000_000, setTimeout, clearTimeout };

function draw(block: Block) {
  const ui = (next: Block) => (
    <QueryClientProvider client={queryClient}>
      <SchemaWidget schema={{ blocks: [next] }} clock={clock} />
    </QueryClientProvider>
  );
  const view = render(ui(block));
  return { ...view, redraw: (next: Block) => view.rerender(ui(next)) };
}

/** Notes each record write; the ids in `refuse` fail. */
function recordWrites(refuse: readonly string[] = []) {
  const writes: Array<[string, unknown]> = [];
  cloud.use(
    http.patch(at('/data-records/:id'), async ({ request, params }) => {
      writes.push([String(params.id), await request.json()]);
      return refuse.includes(String(params.id))
        ? new HttpResponse(null, { status: 500 })
        : HttpResponse.json({ id: params.id });
    }),
  );
  return writes;
}

const summaries = () => useNotificationStore.getState().notifications.map((n) => [n.id, n.summary]);

describe('the button row', () => {
  const row = (more: Partial<Block>): Block => ({
    type: 'button_row',
    buttons: [
      { label: 'Close', style: 'danger', action: { type: 'update_field', field: 'status', value: 'closed' } },
      { label: 'Ping', style: 'primary', action: { type: 'notify' } },
    ],
    ...more,
  });

  it('says it is linked to no record when pressed without one, and sends nothing', () => {
    const writes = recordWrites();
    draw(row({}));
    expect(screen.queryByText(/aren't linked/)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(
      screen.getByText("These buttons aren't linked to a record — ask Olvy to fix this widget."),
    ).toBeInTheDocument();
    expect(writes).toEqual([]);
  });

  it('sets its field, does nothing for another action, and pushes a notice naming the button when refused', async () => {
    const writes = recordWrites(['r9']);
    draw(row({ recordId: 'r1' }));
    fireEvent.click(screen.getByRole('button', { name: 'Ping' }));
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(screen.getByRole('button', { name: '...' })).toBeDisabled();
    await waitFor(() => expect(screen.getByRole('button', { name: 'Close' })).toBeEnabled());
    expect(writes).toEqual([['r1', { data: { status: 'closed' } }]]);
    expect(summaries()).toEqual([]);

    draw(row({ recordId: 'r9' }));
    fireEvent.click(screen.getAllByRole('button', { name: 'Close' })[1]!);
    await waitFor(() =>
      expect(summaries()).toEqual([
        ['button-row-error-r9-1700000000000', 'Couldn\'t apply "Close". Nothing was changed — try again.'],
      ]),
    );
  });
});

describe('the filter bar', () => {
  it('sets and removes a field’s filter, and clears the filters with the search', () => {
    const reported = vi.fn();
    const block = {
      type: 'filter_bar',
      filterFields: [
        { field: 'status', label: 'status', options: ['open', 'closed'] },
        { field: 'owner', label: 'Owner', options: ['Ada'] },
      ],
    };
    render(<FilterBarBlock block={block} palette="warm" onFiltersChange={reported} />);
    expect(screen.getByRole('option', { name: 'status: All' })).toHaveValue('__all__');
    fireEvent.change(screen.getByRole('combobox', { name: 'status' }), { target: { value: 'open' } });
    fireEvent.change(screen.getByRole('combobox', { name: 'Owner' }), { target: { value: 'Ada' } });
    expect(reported).toHaveBeenLastCalledWith({ status: 'open', owner: 'Ada' }, '');
    fireEvent.change(screen.getByRole('combobox', { name: 'status' }), { target: { value: '__all__' } });
    expect(reported).toHaveBeenLastCalledWith({ owner: 'Ada' }, '');
    fireEvent.change(screen.getByPlaceholderText('Search...'), { target: { value: 'hull' } });
    expect(reported).toHaveBeenLastCalledWith({ owner: 'Ada' }, 'hull');
    fireEvent.click(screen.getByRole('button', { name: 'Clear' }));
    expect(reported).toHaveBeenLastCalledWith({}, '');
    expect(screen.getByPlaceholderText('Search...')).toHaveValue('');
    expect(screen.getByRole('combobox', { name: 'Owner' })).toHaveValue('__all__');
    expect(screen.queryByRole('button', { name: 'Clear' })).toBeNull();
  });
});

describe('the form', () => {
  const form = (sourceId: string): Block => ({
    type: 'form',
    dataBinding: { sourceType: 'collection', sourceId },
    fields: [
      { field: 'name', label: 'Name' },
      { field: 'berths', label: 'Berths', type: 'number' },
      { field: 'kind', label: 'Kind', type: 'select', options: ['ferry', 'yacht'] },
      { field: 'insured', label: 'Insured', type: 'boolean' },
      { field: 'code', label: 'Code', readOnly: true },
    ],
  });

  function collections(byId: Record<string, [string, Record<string, unknown>]>) {
    let reads = 0;
    cloud.use(
      http.get(at('/data-collections/:id/records'), ({ params }) => {
        reads += 1;
        const [id, data] = byId[String(params.id)]!;
        return HttpResponse.json({ records: [{ id, data }], total: 1 });
      }),
    );
    return () => reads;
  }

  it('keeps an edit when the save fails, and drops it when another record is shown', async () => {
    collections({ a: ['r1', { name: 'Ferry', berths: 4, insured: false, code: 'F-1' }], b: ['r2', { name: 'Yacht' }] });
    const writes = recordWrites(['r1']);
    const view = draw(form('a'));
    fireEvent.change(await screen.findByDisplayValue('Ferry'), { target: { value: 'Big ferry' } });
    fireEvent.change(screen.getByDisplayValue('4'), { target: { value: '6' } });
    fireEvent.change(screen.getByRole('combobox'), { target: { value: 'ferry' } });
    fireEvent.click(screen.getByRole('switch', { name: 'Insured' }));
    expect(screen.getByText('F-1')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(await screen.findByText('Something went wrong on our side. Try again in a moment.')).toBeInTheDocument();
    expect(writes).toEqual([['r1', { data: { name: 'Big ferry', berths: 6, kind: 'ferry', insured: true } }]]);
    expect(screen.getByDisplayValue('Big ferry')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Save' })).toBeEnabled();

    view.redraw(form('b'));
    expect(await screen.findByDisplayValue('Yacht')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Save' })).toBeNull();
  });

  it('clears its edits and reloads the record after a save the cloud took; Cancel drops edits', async () => {
    const reads = collections({ a: ['r1', { name: 'Ferry' }] });
    recordWrites();
    draw(form('a'));
    fireEvent.change(await screen.findByDisplayValue('Ferry'), { target: { value: 'Tug' } });
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.getByDisplayValue('Ferry')).toBeInTheDocument();
    fireEvent.change(screen.getByDisplayValue('Ferry'), { target: { value: 'Tug' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(reads()).toBe(2));
    expect(screen.queryByRole('button', { name: 'Save' })).toBeNull();
  });

  it('reads "No record to edit" past the records', async () => {
    collections({ a: ['r1', { name: 'Ferry' }] });
    draw({ ...form('a'), recordIndex: 3 });
    expect(await screen.findByText('No record to edit')).toBeInTheDocument();
  });
});
