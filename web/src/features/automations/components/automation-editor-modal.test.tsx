// Every time here is New York time, as the machine's time zone.
process.env.TZ = 'America/New_York';

import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { createQueryClient } from '../../../lib/query-client';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { REPEAT_OPTIONS } from '../hooks/schedule';
import type { RecurringTask } from '../../../lib/cloud/recurring-tasks';
import { AutomationEditorModal, MODAL_POSITION_KEY } from './automation-editor-modal';

function open(task: RecurringTask | null, now: Date, onClose = vi.fn()) {
  const clock = new ManualClock();
  clock.time = now.getTime();
  const client = createQueryClient();
  client.setDefaultOptions({ queries: { retry: false } });
  render(
    <QueryClientProvider client={client}>
      <AutomationEditorModal open task={task} clock={clock} timezone="America/New_York" onClose={onClose} />
    </QueryClientProvider>,
  );
  return { onClose };
}

function recordPosts(path: string, answer: (body: Record<string, unknown>) => Response) {
  const bodies: Record<string, unknown>[] = [];
  cloud.use(
    http.post(at(path), async ({ request }) => {
      const body = (await request.json()) as Record<string, unknown>;
      bodies.push(body);
      return answer(body);
    }),
  );
  return bodies;
}

const summary = () => document.querySelector('[data-schedule-summary]')?.textContent ?? '';
const fill = async () => {
  await userEvent.type(screen.getByLabelText('Name'), 'Brief');
  await userEvent.type(screen.getByLabelText('Prompt'), 'Sum up the week');
};

describe('the automation editor', { timeout: 15_000 }, () => {
  it('proposes 00:05 of the next day when opened at 23:50, and sends the weekly schedule', async () => {
    cloud.use(http.get(at('/helpers'), () => HttpResponse.json([])));
    const creates = recordPosts('/recurring-tasks', (body) =>
      HttpResponse.json({ ...body, id: 't1' }, { status: 201 }),
    );
    const { onClose } = open(null, new Date(2025, 0, 22, 23, 50));
    expect(screen.getByRole('dialog', { name: 'New Automation' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /Thu, Jan 23/ })).toBeInTheDocument();
    expect(screen.getByLabelText('Hour')).toHaveValue('12');
    expect(screen.getByLabelText('Minute')).toHaveValue('05');
    expect(summary()).toBe('Weekly on Thu at 12:05 AMAmerica/New_York');
    await fill();
    await userEvent.click(screen.getByRole('button', { name: 'Create Automation' }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(creates).toEqual([
      {
        name: 'Brief',
        prompt: 'Sum up the week',
        trigger_type: 'cron',
        target_agent_type: 'olvy',
        target_companion_id: null,
        timezone: 'America/New_York',
        schedule_cron: '5 0 * * 4',
        schedule_human_readable: 'Weekly on Thu at 12:05 AM',
      },
    ]);
  });

  it('proposes 3:05 AM on the night the clocks go forward', () => {
    open(null, new Date(2025, 2, 9, 1, 50));
    expect(screen.getByLabelText('Hour')).toHaveValue('3');
    expect(screen.getByLabelText('Minute')).toHaveValue('05');
    expect(screen.getByRole('button', { name: 'AM' })).toHaveAttribute('aria-pressed', 'true');
  });

  it.each(REPEAT_OPTIONS.map((option) => [option.label]))(
    'keeps a past first run from saving with "%s"',
    async (label) => {
      open(null, new Date(2025, 0, 22, 14, 0));
      await fill();
      const hour = screen.getByLabelText('Hour');
      await userEvent.clear(hour);
      await userEvent.type(hour, '1{Enter}');
      await userEvent.click(screen.getByRole('button', { name: 'Every week' }));
      await userEvent.click(screen.getByRole('option', { name: label }));
      expect(summary()).toMatch(/^First run must be in the future/);
      expect(screen.getByText('Schedule must be in the future')).toBeInTheDocument();
      expect(screen.getByRole('button', { name: 'Create Automation' })).toBeDisabled();
    },
  );

  it('reads the hour field into the half of the day, and the minute field within the hour', async () => {
    open(null, new Date(2025, 0, 22, 9, 0));
    const hour = screen.getByLabelText('Hour');
    const minute = screen.getByLabelText('Minute');
    await userEvent.clear(hour);
    await userEvent.type(hour, '0x{Enter}');
    expect(hour).toHaveValue('1');
    await userEvent.click(screen.getByRole('button', { name: 'PM' }));
    await userEvent.clear(hour);
    await userEvent.type(hour, '5{Enter}');
    expect(summary()).toMatch(/at 5:15 PM/);
    await userEvent.clear(minute);
    await userEvent.type(minute, '754');
    expect(minute).toHaveValue('75');
    await userEvent.tab();
    expect(minute).toHaveValue('59');
  });

  it('saves a linked "jwt" webhook again with its secret before the automation', async () => {
    cloud.use(
      http.get(at('/webhook-integrations'), () =>
        HttpResponse.json([
          {
            id: 'w1234567890',
            name: 'Stripe',
            direction: 'inbound',
            http_method: 'POST',
            auth_config: '{"secret":"s3"}',
          },
        ]),
      ),
    );
    const webhookWrites: unknown[] = [];
    cloud.use(
      http.patch(at('/webhook-integrations/w1234567890'), async ({ request }) => {
        webhookWrites.push(await request.json());
        return HttpResponse.json({ id: 'w1234567890' });
      }),
    );
    const updates: unknown[] = [];
    cloud.use(
      http.patch(at('/recurring-tasks/t1'), async ({ request }) => {
        updates.push(await request.json());
        return HttpResponse.json({ id: 't1' });
      }),
    );
    const task: RecurringTask = {
      id: 't1',
      name: 'Payments',
      prompt: 'File it',
      trigger_type: 'webhook',
      trigger_webhook_id: 'w1234567890',
      target_agent_type: 'olvy',
    };
    const { onClose } = open(task, new Date(2025, 0, 22, 9, 0));
    await screen.findByRole('dialog', { name: 'Edit Automation' });
    expect(screen.getByLabelText('Webhook name')).toHaveValue('Stripe');
    expect(screen.getByText('.../incoming/w1234567')).toBeInTheDocument();
    const auth = within(screen.getByRole('group', { name: 'Auth' }));
    expect(auth.getAllByRole('button').filter((b) => b.getAttribute('aria-pressed') === 'true')).toEqual([]);
    await userEvent.click(screen.getByRole('button', { name: 'Save Changes' }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(webhookWrites).toEqual([
      {
        name: 'Stripe',
        description: '',
        direction: 'inbound',
        http_method: 'POST',
        webhook_auth_type: 'jwt',
        webhook_auth_config: '{"secret":"s3"}',
        response_mode: 'immediate',
      },
    ]);
    expect(updates).toEqual([expect.objectContaining({ trigger_type: 'webhook', trigger_webhook_id: 'w1234567890' })]);
  });

  it('logs a failed webhook save and sends no automation', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    recordPosts('/webhook-integrations', () => HttpResponse.json({ detail: 'no' }, { status: 500 }));
    const tasks = recordPosts('/recurring-tasks', () => HttpResponse.json({ id: 't1' }, { status: 201 }));
    const { onClose } = open(null, new Date(2025, 0, 22, 9, 0));
    await fill();
    await userEvent.click(screen.getByRole('button', { name: 'Webhook' }));
    expect(screen.getByRole('button', { name: 'Create Automation' })).toBeDisabled();
    expect(screen.getByText('Webhook name is required')).toBeInTheDocument();
    await userEvent.type(screen.getByLabelText('Webhook name'), 'Inbox');
    expect(screen.getByText('.../incoming/on-save')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Create Automation' }));
    await waitFor(() => expect(error).toHaveBeenCalledWith('Failed to save webhook:', expect.anything()));
    expect(tasks).toEqual([]);
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'Create Automation' })).toBeEnabled();
  });

  it('opens a stored "Every 2 weeks" task as such, at its stored time', async () => {
    open(
      {
        id: 't2',
        name: 'Fortnight',
        prompt: 'x',
        trigger_type: 'cron',
        schedule_cron: '0 9 * * 1',
        schedule_human_readable: 'Every 2 weeks on Mon at 9 AM',
        next_run_at: '2025-01-27T14:00:00Z',
      },
      new Date(2025, 0, 22, 9, 0),
    );
    expect(await screen.findByRole('button', { name: 'Every 2 weeks' })).toBeInTheDocument();
    expect(screen.getByText('Next run')).toBeInTheDocument();
    expect(summary()).toBe('Every 2 weeks on Mon at 9 AMAmerica/New_York');
  });

  it('keeps a stored position inside a 1200 × 800 window', () => {
    vi.stubGlobal('innerWidth', 1200);
    vi.stubGlobal('innerHeight', 800);
    sessionStorage.setItem(MODAL_POSITION_KEY, JSON.stringify({ x: 5000, y: -20 }));
    open(null, new Date(2025, 0, 22, 9, 0));
    const panel = screen.getByRole('dialog', { name: 'New Automation' });
    expect([panel.style.left, panel.style.top]).toEqual(['1120px', '0px']);
    vi.unstubAllGlobals();
  });
});
