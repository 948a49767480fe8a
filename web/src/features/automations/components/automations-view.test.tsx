import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { render, renderHook, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { delay, http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { describe, expect, it } from 'vitest';
import { createQueryClient } from '../../../lib/query-client';
import { useWorkerActivity } from '../../../lib/work-stages/worker-diff';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import type { RecurringTask } from '../../../lib/cloud/recurring-tasks';
import { AutomationsView } from './automations-view';

function newClient() {
  const client = createQueryClient();
  client.setDefaultOptions({ queries: { retry: false } });
  return client;
}

function show(client: QueryClient = newClient()) {
  render(
    <QueryClientProvider client={client}>
      <AutomationsView clock={new ManualClock()} />
    </QueryClientProvider>,
  );
}

const tasks: RecurringTask[] = [
  {
    id: 't1',
    name: 'My Task',
    status: 'active',
    trigger_type: 'cron',
    schedule_human_readable: 'Daily at 9 AM',
    run_count: 3,
  },
  { id: 't2', name: 'Payments', status: 'paused', trigger_type: 'webhook', trigger_webhook_id: 'abcdef123456' },
];

const withTasks = () => cloud.use(http.get(at('/recurring-tasks'), () => HttpResponse.json({ tasks })));
const card = (name: string) => screen.getByRole('button', { name });

describe('the automations view', () => {
  it('says the time zone and, with no automations, offers the first', async () => {
    show();
    expect(
      screen.getByText(
        `Schedule recurring tasks for your agents. Timezone: ${Intl.DateTimeFormat().resolvedOptions().timeZone}`,
      ),
    ).toBeInTheDocument();
    expect(await screen.findByText('No automations yet')).toBeInTheDocument();
    expect(screen.queryByPlaceholderText(/Search by name/)).not.toBeInTheDocument();
  });

  it('says a failed read instead of the empty state', async () => {
    cloud.use(
      http.get(at('/recurring-tasks'), () =>
        HttpResponse.json({ detail: 'Automations are resting.' }, { status: 503 }),
      ),
    );
    show();
    expect(await screen.findByRole('alert')).toHaveTextContent('Automations are resting.');
    expect(screen.queryByText('No automations yet')).not.toBeInTheDocument();
  });

  it('shows each card, and a webhook-triggered one without run-now', async () => {
    withTasks();
    show();
    await screen.findByRole('button', { name: 'My Task' });
    expect(within(card('My Task')).getByText('Daily at 9 AM · 3 runs')).toBeInTheDocument();
    expect(within(card('My Task')).getByRole('button', { name: 'Run now' })).toBeInTheDocument();
    expect(within(card('My Task')).getByRole('button', { name: 'Pause' })).toBeInTheDocument();
    expect(within(card('Payments')).getByText('.../incoming/abcdef12...')).toBeInTheDocument();
    expect(within(card('Payments')).queryByRole('button', { name: 'Run now' })).not.toBeInTheDocument();
    expect(within(card('Payments')).getByRole('button', { name: 'Resume' })).toBeInTheDocument();
  });

  it('shows the cards when the worker log read the list first, from the one cached answer', async () => {
    withTasks();
    const client = newClient();
    const wrapper = ({ children }: { children: ReactNode }) => (
      <QueryClientProvider client={client}>{children}</QueryClientProvider>
    );
    renderHook(() => useWorkerActivity(new ManualClock()), { wrapper });
    await waitFor(() => expect(client.getQueryState(['recurring-tasks'])?.status).toBe('success'));
    show(client);
    expect(await screen.findByRole('button', { name: 'My Task' })).toBeInTheDocument();
    expect(card('Payments')).toBeInTheDocument();
  });

  it('sends one run-now while the first is still under way', async () => {
    withTasks();
    let runs = 0;
    cloud.use(
      http.post(at('/recurring-tasks/t1/run-now'), async () => {
        runs += 1;
        await delay(200);
        return HttpResponse.json({ ok: true });
      }),
    );
    show();
    const run = within(await screen.findByRole('button', { name: 'My Task' })).getByRole('button', { name: 'Run now' });
    await userEvent.click(run);
    await userEvent.click(run);
    await waitFor(() => expect(runs).toBe(1));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it('deletes only once the name is typed, letter case and spaces aside', async () => {
    withTasks();
    const deletes: string[] = [];
    cloud.use(
      http.delete(at('/recurring-tasks/:id'), ({ params }) => {
        deletes.push(String(params.id));
        return new HttpResponse(null, { status: 204 });
      }),
    );
    show();
    await userEvent.click(
      within(await screen.findByRole('button', { name: 'My Task' })).getByRole('button', { name: 'Delete' }),
    );
    const dialog = screen.getByRole('alertdialog', { name: 'Delete Automation' });
    const confirm = within(dialog).getByRole('button', { name: 'Delete' });
    const field = within(dialog).getByRole('textbox', { name: 'Name to confirm' });
    expect(field).toHaveFocus();
    await userEvent.type(field, '  my tas');
    expect(confirm).toBeDisabled();
    await userEvent.type(field, 'k {Enter}');
    await waitFor(() => expect(deletes).toEqual(['t1']));
    expect(screen.queryByRole('alertdialog')).not.toBeInTheDocument();
  });

  it('says when a search matches nothing, without the empty state', async () => {
    withTasks();
    show();
    await userEvent.type(
      await screen.findByPlaceholderText('Search by name, companion, schedule, or webhook...'),
      'zebra',
    );
    expect(screen.getByText('No automations match "zebra"')).toBeInTheDocument();
    expect(screen.queryByText('No automations yet')).not.toBeInTheDocument();
    await userEvent.clear(screen.getByPlaceholderText(/Search by name/));
    await userEvent.type(screen.getByPlaceholderText(/Search by name/), 'webhook');
    expect(screen.queryByRole('button', { name: 'My Task' })).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Payments' })).toBeInTheDocument();
  });
});
