import { QueryClientProvider } from '@tanstack/react-query';
import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { createQueryClient } from '../../../lib/query-client';
import { useSwarmStore } from '../../../stores/swarm-store';
import { WorkerWorkOrderCard } from './worker-work-order-card';

const empty = {
  state: 'working',
  told: { task: '', instructions: '', rules: [], skills: [] },
  allowed: { tools_mode: 'all', always_ask: false, budget_credits: null, integrations: [] },
  used: { tools: [], credits: null },
  result: { summary: '', error: '', needs_olvy: '' },
};

/** Answers the work order from `answers` in turn (the last one repeats); "fail" refuses. */
function serve(answers: readonly (object | 'fail')[]) {
  const asked: string[] = [];
  cloud.use(
    http.get(at('/workers/:id/work-order'), ({ params }) => {
      const answer = answers[Math.min(asked.length, answers.length - 1)]!;
      asked.push(String(params.id));
      return answer === 'fail' ? HttpResponse.json({ detail: 'no' }, { status: 500 }) : HttpResponse.json(answer);
    }),
  );
  return asked;
}

function mount(workerId: string | null = 'w1') {
  const clock = new ManualClock();
  useSwarmStore.setState({ workOrderWorkerId: workerId });
  render(
    <QueryClientProvider client={createQueryClient()}>
      <button type="button">outside</button>
      <WorkerWorkOrderCard clock={clock} />
    </QueryClientProvider>,
  );
  return clock;
}

const card = () => screen.getByRole('dialog', { name: "Help's work order" });
const pill = () => card().querySelector('[data-pill]')?.textContent ?? null;
const advance = async (clock: ManualClock, ms: number) => {
  await act(async () => clock.advance(ms));
};
/** Waits for the answer of `count` reads to arrive and the next read to be set 5 s out. */
const nextReadSet = (asked: readonly string[], count: number, clock: ManualClock) =>
  vi.waitFor(() => {
    expect(asked.length).toBe(count);
    expect(clock.pending()).toEqual([5_000]);
  });

describe('WorkerWorkOrderCard', () => {
  it('shows nothing while no worker is chosen, and asks nothing', async () => {
    const asked = serve([empty]);
    mount(null);
    expect(screen.queryByRole('dialog')).toBeNull();
    await act(async () => {});
    expect(asked).toEqual([]);
  });

  it('says a worker with nothing yet has just started, while working', async () => {
    serve([empty]);
    mount();
    expect(within(card()).getByRole('status')).toBeInTheDocument();
    expect(pill()).toBeNull();
    expect(await within(card()).findByText('Just started — nothing to show yet.')).toBeInTheDocument();
    expect(pill()).toBe('Working');
  });

  it('draws every section of a full order', async () => {
    serve([
      {
        state: 'done',
        told: { task: 'Plan the trip', instructions: 'Keep it cheap', rules: ['No red-eyes'], skills: ['Travel'] },
        allowed: { tools_mode: 'selected', always_ask: true, budget_credits: 40, integrations: ['gmail'] },
        used: { tools: [{ name: 'search', count: 3 }], credits: 1.5 },
        result: { summary: 'Booked', error: '', needs_olvy: 'Approve the card' },
      },
    ]);
    mount();
    const body = within(card());
    expect(await body.findByText('Plan the trip')).toBeInTheDocument();
    expect(pill()).toBe('Done');
    for (const text of [
      'Keep it cheap',
      '· No red-eyes',
      'Travel',
      'Selected apps',
      'Always asks first',
      'Budget 40 credits',
      'gmail',
      'search×3',
      '1.50 credits so far',
      'Booked',
      'Approve the card',
    ]) {
      expect(body.getByText(text)).toBeInTheDocument();
    }
  });

  it.each([
    ['no tools and 0 credits shows the Used section', { used: { tools: [], credits: 0 } }, '0.00 credits so far'],
    ['a stopped worker', { state: 'cancelled', told: { task: 'x' } }, 'Stopped'],
  ])('%s', async (_label, change, expected) => {
    serve([{ ...empty, ...change }]);
    mount();
    const body = within(card());
    await body.findByText('Allowed');
    expect(body.getAllByText(expected).length).toBeGreaterThan(0);
  });

  it('shows only "Selected apps" for selected tools with no integrations, and leaves out Used and Result', async () => {
    serve([{ ...empty, told: { task: 'x' }, allowed: { tools_mode: 'selected', integrations: [] } }]);
    mount();
    const body = within(card());
    await body.findByText('Selected apps');
    const allowed = body.getByText('Allowed').closest('section')!;
    expect([...allowed.querySelectorAll('span')].map((chip) => chip.textContent)).toEqual(['Selected apps']);
    expect(body.queryByText('Used')).toBeNull();
    expect(body.queryByText('Result')).toBeNull();
  });

  it('reads again every 5 s while working and stops after an answer with "done"', async () => {
    const asked = serve([empty, empty, { ...empty, state: 'done' }]);
    const clock = mount();
    await nextReadSet(asked, 1, clock);
    await advance(clock, 4_999);
    expect(asked.length).toBe(1);
    await advance(clock, 1);
    await nextReadSet(asked, 2, clock);
    await advance(clock, 5_000);
    await vi.waitFor(() => expect(asked.length).toBe(3));
    expect(await within(card()).findByText('Done')).toBeInTheDocument();
    expect(clock.pending()).toEqual([]);
    await advance(clock, 20_000);
    expect(asked.length).toBe(3);
  });

  it('keeps the last answer when a later read fails, and keeps reading', async () => {
    const asked = serve([{ ...empty, told: { task: 'Draft the memo' } }, 'fail', { ...empty, state: 'done' }]);
    const clock = mount();
    await within(card()).findByText('Draft the memo');
    await nextReadSet(asked, 1, clock);
    await advance(clock, 5_000);
    await nextReadSet(asked, 2, clock);
    expect(within(card()).getByText('Draft the memo')).toBeInTheDocument();
    expect(within(card()).queryByText("Couldn't load this work order.")).toBeNull();
    await advance(clock, 5_000);
    await vi.waitFor(() => expect(asked.length).toBe(3));
    expect(await within(card()).findByText('Done')).toBeInTheDocument();
  });

  it('offers "Retry" when the first read fails', async () => {
    serve(['fail', { ...empty, told: { task: 'Second try' } }]);
    mount();
    await userEvent.click(await within(card()).findByRole('button', { name: 'Retry' }));
    expect(await within(card()).findByText('Second try')).toBeInTheDocument();
  });

  it('loads the order of another worker chosen while open', async () => {
    const asked = serve([empty]);
    mount();
    await within(card()).findByText('Just started — nothing to show yet.');
    act(() => useSwarmStore.getState().openWorkOrder('w2'));
    await within(card()).findByText('Just started — nothing to show yet.');
    expect(asked).toEqual(['w1', 'w2']);
  });

  it.each([
    ['Escape', async () => userEvent.keyboard('{Escape}')],
    ['a press outside', async () => userEvent.click(screen.getByRole('button', { name: 'outside' }))],
    ['"Close"', async () => userEvent.click(within(card()).getByRole('button', { name: 'Close' }))],
  ])('closes on %s, and stops reading', async (_label, act_) => {
    serve([empty]);
    const clock = mount();
    await within(card()).findByText('Just started — nothing to show yet.');
    await userEvent.click(card());
    expect(useSwarmStore.getState().workOrderWorkerId).toBe('w1');
    await act_();
    expect(useSwarmStore.getState().workOrderWorkerId).toBeNull();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(clock.pending()).toEqual([]);
  });
});
