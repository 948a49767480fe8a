import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { createQueryClient } from '../../../lib/query-client';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { ToolAuditLog } from './tool-audit-log';

const DAY = 86_400_000;

function show(onClose = vi.fn()) {
  const clock = new ManualClock();
  clock.time = Date.parse('2026-03-10T12:00:00Z');
  const client = createQueryClient();
  client.setDefaultOptions({ queries: { retry: false } });
  render(
    <QueryClientProvider client={client}>
      <ToolAuditLog clock={clock} onClose={onClose} />
    </QueryClientProvider>,
  );
  return { clock, onClose };
}

describe('the tool audit log', () => {
  it('asks for 200 from the start, groups by age and keeps the oldest behind a button', async () => {
    const now = Date.parse('2026-03-10T12:00:00Z');
    const urls: string[] = [];
    cloud.use(
      http.get(at('/tools/audit-log'), ({ request }) => {
        urls.push(request.url);
        const entry = (id: string, age: number, more: object) => ({
          id,
          executed_at: new Date(now - age).toISOString(),
          tool_name: 'send_sms_message',
          success: true,
          tool_source: 'integration',
          ...more,
        });
        return HttpResponse.json({
          entries: [
            entry('a', 5 * 60_000, { helper_name: 'Juno', duration_ms: 412 }),
            entry('b', 30 * 3_600_000, { tool_name: 'web_search', tool_source: 'static' }),
            entry('c', 8 * DAY, { tool_source: 'webhook' }),
            entry('d', 20 * DAY, { tool_source: 'mcp_bridge', success: false }),
          ],
        });
      }),
    );
    show();
    expect(screen.getByText('Loading...')).toBeInTheDocument();
    const today = await screen.findByRole('region', { name: 'Today' });
    expect(urls).toEqual([at('/tools/audit-log?limit=200&offset=0')]);
    expect(within(today).getByText('Juno called Send Sms Message')).toBeInTheDocument();
    expect(within(today).getByText('5m ago')).toBeInTheDocument();
    expect(within(today).getByText('412ms')).toBeInTheDocument();
    expect(within(screen.getByRole('region', { name: 'Yesterday' })).getByText('built-in')).toBeInTheDocument();
    expect(screen.queryByRole('region', { name: 'Last Week' })).not.toBeInTheDocument();
    expect(screen.queryByRole('region', { name: 'Older' })).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'View older (2 events)' }));
    const older = screen.getByRole('region', { name: 'Older' });
    expect(within(older).getByText('Send Sms Message failed')).toBeInTheDocument();
    expect(within(older).getByText('mcp_bridge')).toBeInTheDocument();
  });

  it.each([
    ['nothing ran', () => HttpResponse.json({ entries: [] }), 'No tool executions recorded yet'],
    [
      'the read failed',
      () => HttpResponse.json({ detail: 'The log is resting.' }, { status: 503 }),
      'The log is resting.',
    ],
  ])('says when %s', async (_case, answer, text) => {
    cloud.use(http.get(at('/tools/audit-log'), answer));
    show();
    expect(await screen.findByText(text)).toBeInTheDocument();
  });

  it('closes on its button and on a click outside, not on a click inside', async () => {
    const { onClose } = show();
    await screen.findByText('No tool executions recorded yet');
    await userEvent.click(screen.getByText('No tool executions recorded yet'));
    expect(onClose).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole('dialog', { name: 'Tool Audit Log' }).parentElement as HTMLElement);
    await userEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
