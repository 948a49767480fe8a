import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { queryClient } from '../../lib/query-client';
import type { Block, Schema } from '../../lib/schema-widget/schema';
import { useChatStore } from '../../stores/chat-store';
import type { StatusAck } from '../../stores/chat-types';
import { at, cloud } from '../../test/cloud';
import { SchemaWidget, type SchemaWidgetProps } from './schema-widget';

const NOW = Date.parse('2026-03-01T12:00:00Z');
const clock = { now: () => NOW, setTimeout, clearTimeout };

function draw(schema: Schema, props: Partial<SchemaWidgetProps> = {}) {
  const ui = (next: Schema) => (
    <QueryClientProvider client={queryClient}>
      <SchemaWidget schema={next} clock={clock} random={() => 0.5} {...props} />
    </QueryClientProvider>
  );
  const view = render(ui(schema));
  return { ...view, redraw: (next: Schema) => view.rerender(ui(next)) };
}

const one = (block: Block, rest: Partial<Schema> = {}): Schema => ({ blocks: [block], ...rest });

/** Answers each collection's records by id and notes every address asked. */
function collections(byId: Record<string, Record<string, unknown>[]>) {
  const asked: string[] = [];
  cloud.use(
    http.get(at('/data-collections/:id/records'), ({ request, params }) => {
      const url = new URL(request.url);
      asked.push(`${url.pathname.replace(/^.*\/data-collections/, '/data-collections')}${url.search}`);
      const records = (byId[String(params.id)] ?? []).map((data, i) => ({ id: `r${i}`, data }));
      return HttpResponse.json({ records, total: records.length });
    }),
  );
  return asked;
}

const systemFigures = (metrics: Record<string, unknown>) =>
  cloud.use(http.get(at('/data-catalog/system/:id'), () => HttpResponse.json({ metrics })));

const collectionBinding = (sourceId: string, more: Record<string, unknown> = {}) => ({
  sourceType: 'collection',
  sourceId,
  ...more,
});

describe('the schema frame', () => {
  it('names a block it does not know, and says when there are no blocks', () => {
    draw(one({ type: 'foo' }));
    expect(screen.getByText('Unknown block: foo')).toBeInTheDocument();
    draw({});
    expect(screen.getByText('No schema configured')).toBeInTheDocument();
  });

  it.each([
    ['split', 'md', '1fr 2fr', '12px'],
    ['grid-3', undefined, '1fr 1fr 1fr', '8px'],
    ['heap', 'huge', '1fr', '8px'],
  ])('lays out %s with the gap %s', (layout, gap, columns, gapPx) => {
    const { container } = draw(one({ type: 'note' }, { layout, gap }));
    const grid = container.querySelector<HTMLElement>('[data-schema-layout]');
    expect(grid?.style.gridTemplateColumns).toBe(columns);
    expect(grid?.style.gap).toBe(gapPx);
  });

  it('draws its frame with the border, the inner glow and the glass background unless told otherwise', () => {
    const { container } = draw(one({ type: 'note' }, { style: { background: 'velvet' } }));
    const frame = container.querySelector<HTMLElement>('[data-schema-frame]');
    expect(frame?.style.border).toBe('1.5px solid rgba(255, 255, 255, 0.08)');
    expect(frame?.style.boxShadow).toBe('inset 0 0 12px rgba(255,109,0,0.03)');
    expect(frame?.style.background).toBe('rgba(255, 255, 255, 0.03)');
    expect(frame?.style.backdropFilter).toBe('blur(12px)');
  });

  it('shows one muted line for the calendar until a calendar is given, then that calendar with the block', () => {
    const block = { type: 'calendar', view: 'week' };
    draw(one(block));
    expect(screen.getByText('Calendar')).toBeInTheDocument();
    const Calendar = vi.fn(({ size }: { size: string }) => <p>calendar {size}</p>);
    draw(one(block), { Calendar });
    expect(screen.getByText('calendar compact')).toBeInTheDocument();
    expect(Calendar.mock.calls[0]?.[0]).toMatchObject({ config: block, size: 'compact' });
  });

  it('hands a note left with new text to the change callback as the new schema', () => {
    const onChange = vi.fn();
    const schema = { layout: 'stack', blocks: [{ type: 'stat' }, { type: 'note', text: 'old' }] };
    draw(schema, { onChange });
    const note = screen.getByRole('textbox', { name: 'Note' });
    fireEvent.blur(note);
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.change(note, { target: { value: 'Buy rope' } });
    fireEvent.blur(note);
    expect(onChange).toHaveBeenCalledWith({
      layout: 'stack',
      blocks: [{ type: 'stat' }, { type: 'note', text: 'Buy rope', content: 'Buy rope' }],
    });
  });
});

describe('bound blocks', () => {
  it('sums a stat over the numbers among the records', async () => {
    collections({ c1: [{ amount: 10 }, { amount: '12' }, { amount: 'x' }, {}] });
    draw(
      one({
        type: 'stat',
        label: 'Spent',
        dataBinding: collectionBinding('c1', { field: 'amount', aggregate: 'sum' }),
      }),
    );
    expect(await screen.findByText('22')).toBeInTheDocument();
  });

  it('shows "—" for an average without a field, and ERR when the load fails', async () => {
    collections({ c1: [{ amount: 10 }] });
    draw(one({ type: 'stat', dataBinding: collectionBinding('c1', { aggregate: 'avg' }) }));
    expect(await screen.findByText('—')).toBeInTheDocument();
    cloud.use(http.get(at('/data-collections/:id/records'), () => HttpResponse.json({}, { status: 500 })));
    draw(one({ type: 'stat', dataBinding: collectionBinding('c2') }));
    expect(await screen.findByText('ERR')).toBeInTheDocument();
  });

  it('sends the first filter entry only, and the sort after the limit', async () => {
    const asked = collections({ c1: [] });
    draw({
      blocks: [
        { type: 'table', dataBinding: collectionBinding('c1', { filter: { status: 'open', owner: 'x' } }) },
        { type: 'list', dataBinding: collectionBinding('c1', { sort: { field: 'due', dir: 'desc' } }) },
      ],
    });
    await waitFor(() => expect(asked).toHaveLength(2));
    expect([...asked].sort()).toEqual([
      '/data-collections/c1/records?limit=50&filter_field=status&filter_value=open',
      '/data-collections/c1/records?limit=50&sort=due&sort_dir=desc',
    ]);
  });

  it('keeps an id from the schema inside its own path segment', async () => {
    const asked = collections({});
    draw(one({ type: 'table', dataBinding: collectionBinding('../../billing/offer') }));
    await waitFor(() => expect(asked).toEqual(['/data-collections/..%2F..%2Fbilling%2Foffer/records?limit=50']));
  });

  it('draws only the answer of the newest binding when the binding changes during a load', async () => {
    let releaseFirst = () => {};
    cloud.use(
      http.get(at('/data-collections/:id/records'), async ({ params }) => {
        if (params.id === 'first') await new Promise<void>((resolve) => (releaseFirst = resolve));
        const amount = params.id === 'first' ? 111 : 222;
        return HttpResponse.json({ records: [{ id: 'r', data: { amount } }], total: 1 });
      }),
    );
    const stat = (id: string) =>
      one({ type: 'stat', dataBinding: collectionBinding(id, { field: 'amount', aggregate: 'sum' }) });
    const { redraw, container } = draw(stat('first'));
    await waitFor(() => expect(container.querySelector('[data-placeholder]')).not.toBeNull());
    redraw(stat('second'));
    expect(await screen.findByText('222')).toBeInTheDocument();
    releaseFirst();
    await new Promise((resolve) => queueMicrotask(() => resolve(null)));
    await waitFor(() => expect(queryClient.isFetching()).toBe(0));
    expect(screen.queryByText('111')).toBeNull();
    expect(screen.getByText('222')).toBeInTheDocument();
  });

  it.each([
    ['no records', [], ['No data yet', 'Ask Olvy to connect a data source']],
    ['a failure', null, ['Chart error']],
  ])('shows a chart with %s as such', async (_label, records, texts) => {
    if (records === null) {
      cloud.use(http.get(at('/data-collections/:id/records'), () => HttpResponse.json({}, { status: 500 })));
    } else collections({ c1: records });
    draw(one({ type: 'chart', dataBinding: collectionBinding('c1') }));
    for (const text of texts) expect(await screen.findByText(text)).toBeInTheDocument();
  });

  it('draws one bar per record with its tooltip, and a line with one point at its left edge', async () => {
    collections({
      c1: [
        { name: 'Fuel', value: 1200 },
        { name: 'Berth', value: 300 },
      ],
      c2: [{ name: 'Only', value: 5 }],
    });
    const { container } = draw({
      blocks: [
        { type: 'chart', dataBinding: collectionBinding('c1') },
        { type: 'chart', chartType: 'line', dataBinding: collectionBinding('c2') },
      ],
    });
    await waitFor(() => expect(container.querySelectorAll('[data-bar]')).toHaveLength(2));
    expect(container.querySelector('[data-bar]')?.getAttribute('title')).toBe('Fuel: 1,200');
    const dots = container.querySelectorAll('[data-line-chart] [data-point] circle');
    expect([...dots].map((dot) => dot.getAttribute('cx'))).toEqual(['40', '40']);
  });

  it('draws a donut whose points total 0 without arcs', async () => {
    collections({
      c1: [
        { name: 'A', value: 0 },
        { name: 'B', value: 0 },
      ],
    });
    const { container } = draw(one({ type: 'chart', chartType: 'donut', dataBinding: collectionBinding('c1') }));
    await waitFor(() => expect(container.querySelector('[data-donut]')).not.toBeNull());
    expect(container.querySelectorAll('[data-arc]')).toHaveLength(0);
  });

  it.each([
    [90, '#ef4444', '90'],
    [89.9, '#f59e0b', '89.9'],
    [0, null, '—'],
  ])('colours a gauge at %s (warn 70, danger 90)', async (load, colour, text) => {
    systemFigures({ load });
    const { container } = draw(
      one({
        type: 'gauge',
        label: 'Load',
        thresholds: { warn: 70, danger: 90 },
        dataBinding: { sourceType: 'system', sourceId: 'system:cpu', field: 'load', aggregate: 'max' },
      }),
    );
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(container.querySelector('[data-gauge-value]')?.getAttribute('stroke') ?? null).toBe(colour);
  });

  it('writes table cells by their kind and keeps to maxRows', async () => {
    collections({ c1: [{ a: 1234, b: true, c: ['x', 'y'] }, { a: null, b: false, c: 'z' }, { a: 3 }] });
    draw(
      one({
        type: 'table',
        maxRows: 2,
        columns: [
          { field: 'a', label: 'A' },
          { field: 'b', label: 'B' },
          { field: 'c', label: 'C' },
        ],
        dataBinding: collectionBinding('c1'),
      }),
    );
    const rows = await screen.findAllByRole('row');
    expect(rows.map((row) => row.textContent)).toEqual(['ABC', '1,234Yesx, y', '—Noz']);
  });

  it('orders a timeline newest first by its date text', async () => {
    collections({ c1: [{ t: 'Old', d: '2026-01-01' }, { t: 'New', d: '2026-02-03' }, { d: 'someday' }] });
    draw(one({ type: 'timeline', titleField: 't', dateField: 'd', dataBinding: collectionBinding('c1') }));
    const items = await screen.findAllByRole('listitem');
    expect(items.map((item) => item.textContent)).toEqual(['Untitledsomeday', 'NewFeb 3', 'OldJan 1']);
  });
});

describe('feed blocks', () => {
  const helpers = [
    { id: 'olvy', name: 'Olvy', is_orchestrator: true, agent_type: 'orchestrator', status: 'working' },
    { id: 'a', name: 'Ash', status: 'error' },
    { id: 'b', name: 'Bo', status: 'queued' },
    { id: 'c', name: 'Cy', status: 'idle' },
    { id: 'd', name: 'Di', status: 'working' },
    { id: 'e', name: 'Ed Two', status: 'idle' },
    { id: 'j', name: 'Juno', status: 'idle', color: '#4FC3F7' },
    { id: 'p', name: 'Pax', status: 'idle' },
  ];
  const ack = (agentSlug: string, phase: StatusAck['phase'], text: string): StatusAck => ({
    id: `${agentSlug}-${phase}`,
    agentSlug,
    phase,
    text,
    timestamp: NOW,
  });

  function team(completed: number) {
    cloud.use(
      http.get(at('/helpers'), () => HttpResponse.json(helpers)),
      http.get(at('/data-catalog/system/tasks'), () =>
        HttpResponse.json({ metrics: { inflight_count: 1, completed_count: completed } }),
      ),
    );
  }

  it('lists companions by state: executing, working, delegating, reviewing, queued, error', async () => {
    team(3);
    useChatStore.setState({
      statusAcks: [
        ack('juno', 'executing', 'Dispatching to Pax'),
        ack('cy', 'reviewing', 'Checking the answer'),
        ack('ed-two', 'executing', 'Reading the tide tables'),
      ],
      activeAgents: new Set(['pax']),
    });
    const { container } = draw(one({ type: 'activity' }));
    await waitFor(() => expect(container.querySelectorAll('[data-companion]').length).toBeGreaterThan(0));
    const rows = [...container.querySelectorAll('[data-companion]')].map((row) => [
      row.getAttribute('data-companion'),
      row.querySelector('[data-state]')?.textContent,
    ]);
    expect(rows).toEqual([
      ['Ed Two', 'Executing'],
      ['Di', 'Working'],
      ['Pax', 'Working'],
      ['Juno', 'Delegating'],
      ['Cy', 'Reviewing'],
      ['Bo', 'Queued'],
      ['Ash', 'Error'],
    ]);
    expect(screen.getByText('Done 3')).toHaveStyle({ color: '#22c55e' });
  });

  it('says all companions are idle when none is at work', async () => {
    cloud.use(
      http.get(at('/helpers'), () => HttpResponse.json([{ id: 'c', name: 'Cy', status: 'idle' }])),
      http.get(at('/data-catalog/system/tasks'), () => HttpResponse.json({ metrics: {} })),
    );
    draw(one({ type: 'activity' }));
    expect(await screen.findByText('All companions idle')).toBeInTheDocument();
    expect(screen.getByText('Done 0')).toBeInTheDocument();
  });

  it('groups recent failures by agent, with the count and the age, dimming old ones', async () => {
    cloud.use(
      http.get(at('/tasks'), () =>
        HttpResponse.json([
          {
            helper_name: 'Pax',
            status: 'failed',
            error_summary: 'Ferry refused',
            completed_at: '2026-03-01T11:50:00Z',
          },
          { helper_name: 'Pax', status: 'failed', error_summary: 'Again', completed_at: '2026-03-01T11:40:00Z' },
          { status: 'failed', error_summary: 'Disk full', completed_at: '2026-02-28T12:00:00Z' },
          { helper_name: 'Juno', status: 'failed', completed_at: '2026-03-01T11:55:00Z' },
        ]),
      ),
    );
    draw(one({ type: 'errors' }));
    const items = await screen.findAllByRole('listitem');
    expect(items.map((item) => [item.textContent, item.style.opacity])).toEqual([
      ['10m agoPaxx2Ferry refused', '1'],
      ['1d agosysDisk full', '0.5'],
    ]);
  });

  it('says the system is healthy when nothing failed', async () => {
    cloud.use(http.get(at('/tasks'), () => HttpResponse.json([{ status: 'completed' }])));
    draw(one({ type: 'errors' }));
    expect(await screen.findByText('System healthy')).toBeInTheDocument();
    expect(screen.getByText('No recent errors')).toBeInTheDocument();
  });

  it('lists active conversations with their count and age', async () => {
    const asked: string[] = [];
    cloud.use(
      http.get(at('/conversations'), ({ request }) => {
        asked.push(new URL(request.url).search);
        return HttpResponse.json([
          { id: 'c1', title: 'Tides', message_count: 4, last_message_at: '2026-03-01T10:00:00Z' },
          { id: 'c2', updated_at: '2026-03-01T11:59:50Z' },
          { id: 'c3', title: 'Third' },
        ]);
      }),
    );
    draw(one({ type: 'conversation_list', maxItems: 2 }));
    const items = await screen.findAllByRole('listitem');
    expect(items.map((item) => item.textContent)).toEqual(['Tides4 msg2h', 'Untitled0 msgnow']);
    expect(asked).toEqual(['?status=active&limit=20']);
  });

  it.each([
    ['conversation list', { type: 'conversation_list' }, '/conversations', "Couldn't load conversations"],
    ['activity', { type: 'activity' }, '/helpers', "Couldn't load companion activity"],
    ['errors', { type: 'errors' }, '/tasks', "Couldn't load errors"],
  ])('never reads a failed %s load as nothing there', async (_label, block, path, text) => {
    cloud.use(
      http.get(at(path), () => HttpResponse.json({ detail: 'down' }, { status: 500 })),
      http.get(at('/data-catalog/system/tasks'), () => HttpResponse.json({ metrics: {} })),
    );
    draw(one(block));
    expect(await screen.findByText(text)).toBeInTheDocument();
  });
});
