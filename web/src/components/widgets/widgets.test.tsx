import { QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { queryClient } from '../../lib/query-client';
import { at, cloud } from '../../test/cloud';
import { ManualClock } from '../../test/fakes';
import { getWidgetDefinition } from './registry';
import { WidgetPiecesProvider } from './widget-pieces';

const NOW = Date.parse('2026-12-17T12:00:00Z');

function show(type: string, config: Record<string, unknown> = {}, clock = new ManualClock(), copies = 1) {
  clock.time = NOW;
  const { View } = getWidgetDefinition(type)!;
  const onConfigChange = vi.fn();
  const view = render(
    <QueryClientProvider client={queryClient}>
      <WidgetPiecesProvider pieces={{ clock }}>
        {Array.from({ length: copies }, (_, i) => (
          <section key={i} aria-label={`card ${i}`}>
            <View config={config} size="standard" onConfigChange={onConfigChange} />
          </section>
        ))}
      </WidgetPiecesProvider>
    </QueryClientProvider>,
  );
  return { ...view, clock, onConfigChange };
}

const task = (i: number, status: string) => ({
  id: `t${i}`,
  title: `Task ${i}`,
  helper_name: `Agent ${i}`,
  status,
  started_at: new Date(NOW - 30_000).toISOString(),
  completed_at: status === 'completed' || status === 'failed' ? new Date(NOW - 1000).toISOString() : null,
  error_summary: status === 'failed' ? 'Broke' : null,
});

function tasksCloud(tasks: unknown[]) {
  const asked: string[] = [];
  cloud.use(
    http.get(at('/tasks'), ({ request }) => {
      asked.push(new URL(request.url).search);
      return HttpResponse.json(tasks);
    }),
  );
  return asked;
}

const fail = (path: string) => http.get(at(path), () => HttpResponse.json({}, { status: 500 }));

describe('dispatch tasks', () => {
  it('shows the first 12 of 13 tasks under way, running first, with their number as the badge', async () => {
    tasksCloud([task(0, 'queued'), ...Array.from({ length: 12 }, (_, i) => task(i + 1, 'running'))]);
    const { container } = show('inflight_tasks');
    await waitFor(() => expect(container.querySelectorAll('[data-task-row]')).toHaveLength(12));
    expect(container.querySelector('[data-card-badge]')).toHaveTextContent('13');
    expect(container.querySelector('[data-task-row]')).toHaveTextContent('Agent 1running30sTask 1');
    expect(screen.queryByText('Agent 0')).toBeNull();
  });

  it('asks once per refresh for two cards of the type', async () => {
    const asked = tasksCloud([task(1, 'running')]);
    const { container } = show('inflight_tasks', {}, new ManualClock(), 2);
    await waitFor(() => expect(container.querySelectorAll('[data-task-row]')).toHaveLength(2));
    expect(asked).toEqual(['']);
  });
});

describe('reads that fail', () => {
  it.each([
    ['inflight_tasks', '/tasks', "Couldn't load dispatch tasks"],
    ['completed_tasks', '/tasks', "Couldn't load completed tasks"],
    ['error_console', '/tasks', "Couldn't load errors"],
    ['conversations', '/conversations', "Couldn't load conversations"],
    ['knowledge_feed', '/knowledge', "Couldn't load documents"],
    ['companions', '/helpers', "Couldn't load companions"],
  ])('%s tells a failed read from an empty answer', async (type, path, sentence) => {
    cloud.use(fail(path));
    show(type);
    expect(await screen.findByText(sentence)).toBeInTheDocument();
  });

  it('shows "–" for the system figures whose read failed', async () => {
    cloud.use(fail('/tasks'));
    show('metrics');
    await waitFor(() => expect(screen.getByText('INFLIGHT').nextSibling).toHaveTextContent('–'));
    expect(screen.getByText('COMPLETED').nextSibling).toHaveTextContent('–');
    expect(screen.getByText('AVG DUR').nextSibling).toHaveTextContent('–s');
  });

  it('reads the API as offline with the error dot when the health check fails', async () => {
    cloud.use(
      fail('/health'),
      http.get(at('/helpers'), () => HttpResponse.json([])),
    );
    const { container } = show('swarm_health');
    expect(await screen.findByText('OFFLINE')).toBeInTheDocument();
    await waitFor(() =>
      expect(within(screen.getByText('API Server').parentElement!).getByText('OFFLINE')).toBeInTheDocument(),
    );
    expect(screen.getByText('API Server').previousSibling).toHaveAttribute('data-dot', 'error');
    expect(container.querySelector('[data-dot="offline"]')).not.toBeNull();
  });

  it('reads the API as online when the health answer says so, with the team figures', async () => {
    cloud.use(
      http.get(at('/health'), () => HttpResponse.json({ status: 'ok' })),
      http.get(at('/helpers'), () =>
        HttpResponse.json([
          { name: 'Juno', status: 'working' },
          { name: 'Pax', status: 'idle' },
          { name: 'Scout', status: 'active' },
        ]),
      ),
    );
    show('swarm_health');
    expect(await screen.findByText('ONLINE')).toBeInTheDocument();
    await waitFor(() => expect(screen.getByText('CAPACITY').nextSibling).toHaveTextContent('33%'));
    expect(screen.getByText('AGENTS').nextSibling).toHaveTextContent('3');
  });
});

describe('usage', () => {
  it.each([
    [30, '85%', '15% left'],
    [40, '95%', '5% left'],
  ])('reads %i events of the last hour as %s', async (count, session, left) => {
    tasksCloud(
      Array.from({ length: count }, (_, i) => ({
        ...task(i, 'completed'),
        completed_at: new Date(NOW - 60_000).toISOString(),
      })),
    );
    show('usage');
    expect(await screen.findByText(session)).toBeInTheDocument();
    expect(screen.getByText(left)).toBeInTheDocument();
  });
});

describe('the stat counter', () => {
  it('reads its web address on its timer and shows the fall since the last read', async () => {
    const answers = [{ a: { b: 120 } }, { a: { b: 100 } }];
    cloud.use(http.get('https://hooks.test/sales', () => HttpResponse.json(answers.shift() ?? { a: { b: 100 } })));
    const { clock, container } = show('stat_counter', {
      label: 'Sales',
      value: 'n/a',
      data_source: 'webhook',
      webhook_url: 'https://hooks.test/sales',
      json_path: 'a.b',
      refresh_seconds: 2,
    });
    await waitFor(() => expect(container.querySelector('[data-stat-value]')).toHaveTextContent('120'));
    expect(container.querySelector('[data-trend]')).toBeNull();
    act(() => clock.advance(2000));
    await waitFor(() => expect(container.querySelector('[data-stat-value]')).toHaveTextContent('100'));
    expect(container.querySelector('[data-trend="down"]')).toHaveTextContent('-20');
  });

  it('reads without credentials', async () => {
    const seen: RequestCredentials[] = [];
    cloud.use(
      http.get('https://hooks.test/n', ({ request }) => {
        seen.push(request.credentials);
        return HttpResponse.json({ value: 1234 });
      }),
    );
    show('stat_counter', { data_source: 'webhook', webhook_url: 'https://hooks.test/n' });
    expect(await screen.findByText('1,234')).toBeInTheDocument();
    expect(seen).toEqual(['omit']);
  });
});

describe('the bar chart', () => {
  const chart = { label: 'Leads', data_source: 'webhook', webhook_url: 'https://hooks.test/bars', json_path: 'rows' };

  it('keeps its bars when an answer at its path is not a list, and after a failure, without "Retry"', async () => {
    const answers: (() => Response)[] = [
      () =>
        HttpResponse.json({
          rows: [
            { label: 'Mon', value: 3 },
            { label: 'Tue', value: 6 },
          ],
        }),
      () => HttpResponse.json({ rows: { label: 'Wed', value: 9 } }),
      () => HttpResponse.json({}, { status: 500 }),
    ];
    cloud.use(http.get('https://hooks.test/bars', () => (answers.shift() ?? answers[0]!)()));
    const { clock, container } = show('bar_chart', chart);
    await waitFor(() => expect(container.querySelectorAll('[data-bar]')).toHaveLength(2));
    expect(container.querySelector('[data-highlight]')?.parentElement).toHaveAttribute('data-bar', 'Tue');
    for (let round = 0; round < 2; round += 1) {
      act(() => clock.advance(60_000));
      await act(async () => {});
      expect(container.querySelectorAll('[data-bar]')).toHaveLength(2);
    }
    expect(screen.queryByRole('button', { name: 'Retry' })).toBeNull();
  });

  it('offers "Retry" when the first read fails, and reads again', async () => {
    let reads = 0;
    cloud.use(
      http.get('https://hooks.test/bars', () =>
        ++reads === 1
          ? HttpResponse.json({}, { status: 500 })
          : HttpResponse.json({ rows: [{ label: 'A', value: 1 }] }),
      ),
    );
    const { container } = show('bar_chart', chart);
    expect(await screen.findByText("Couldn't load this chart's data.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    await waitFor(() => expect(container.querySelectorAll('[data-bar]')).toHaveLength(1));
  });
});

describe('notes', () => {
  it('saves the edited text through the card and drops an edit on Escape', async () => {
    const { onConfigChange } = show('markdown', { title: 'Harbour', text: 'Check ropes' });
    fireEvent.click(screen.getByRole('button', { name: 'Edit notes' }));
    const box = screen.getByRole('textbox', { name: 'Notes' });
    expect(box).toHaveFocus();
    fireEvent.change(box, { target: { value: 'Ropes checked' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(onConfigChange).toHaveBeenCalledWith({ title: 'Harbour', text: 'Ropes checked' });
    expect(screen.getByText('Ropes checked')).toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: 'Edit notes' }));
    fireEvent.change(screen.getByRole('textbox', { name: 'Notes' }), { target: { value: 'Lost' } });
    fireEvent.keyDown(screen.getByRole('textbox', { name: 'Notes' }), { key: 'Escape' });
    expect(screen.getByText('Check ropes')).toBeInTheDocument();
    expect(onConfigChange).toHaveBeenCalledTimes(1);
  });
});

describe('the activity log outside the desktop shell', () => {
  it('shows no "following along" block, and names events by the agent= rule', async () => {
    tasksCloud([{ ...task(1, 'running'), helper_name: null, title: 'ran agent=scout now' }]);
    const { container } = show('activity_log');
    await waitFor(() => expect(container.querySelector('[data-event-row]')).toHaveTextContent('scout'));
    expect(container.querySelector('[data-following-along]')).toBeNull();
  });
});

describe('integration data', () => {
  it.each([
    [
      { provider: 'stripe' },
      [{ provider: 'stripe', status: 'connected' }],
      ['Connected', 'Ask Olvy to pull data from stripe'],
    ],
    [{ provider: 'stripe' }, [{ provider: 'stripe', status: 'expired' }], ['Connect stripe to see data']],
    [{}, [], ['Select an integration']],
    [{ provider: 'stripe', data: { mrr: 12500 } }, [], ['mrr', '12,500']],
  ])('with %j and connections %j shows %j', async (config, connections, texts) => {
    cloud.use(http.get(at('/integrations'), () => HttpResponse.json(connections)));
    show('integration_data', config);
    for (const text of texts) expect(await screen.findByText(text)).toBeInTheDocument();
  });

  it('offers "Retry" when the check fails, and checks again', async () => {
    let checks = 0;
    cloud.use(
      http.get(at('/integrations'), () =>
        ++checks === 1
          ? HttpResponse.json({}, { status: 500 })
          : HttpResponse.json([{ provider: 'stripe', status: 'connected' }]),
      ),
    );
    show('integration_data', { provider: 'stripe' });
    expect(await screen.findByText("Couldn't check this integration.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(await screen.findByText('Connected')).toBeInTheDocument();
  });
});

describe('the webhook feed', () => {
  it('waits for events at its address, and asks for one without it', async () => {
    cloud.use(http.get('https://hooks.test/feed', () => HttpResponse.json([])));
    show('webhook_feed', { webhook_url: 'https://hooks.test/feed' });
    expect(await screen.findByText('Waiting for events...')).toBeInTheDocument();
    cleanupAndShow('webhook_feed', {});
    expect(screen.getByText('Configure a webhook URL')).toBeInTheDocument();
  });
});

describe('the data table', () => {
  it('shows ten rows, "–" for a missing cell and how many more there are', () => {
    const rows = Array.from({ length: 12 }, (_, i) => (i === 0 ? { name: 'North', fee: 5 } : { name: `B${i}` }));
    const { container } = show('data_table', { rows });
    expect(container.querySelectorAll('tbody tr')).toHaveLength(10);
    expect(container.querySelector('tbody tr:nth-child(2) td:nth-child(2)')).toHaveTextContent('–');
    expect(screen.getByText('+2 more rows')).toBeInTheDocument();
  });
});

function cleanupAndShow(type: string, config: Record<string, unknown>) {
  cleanup();
  return show(type, config);
}
