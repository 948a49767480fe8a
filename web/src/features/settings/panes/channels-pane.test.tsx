// The channels pane against msw: one change at a time, and a refused change
// shows what the cloud keeps with the error line.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { beforeEach, describe, expect, it } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { CHANGE_FAILED, ChannelsPane } from './channels-pane';

let stored: Record<string, unknown>;
let refuse: boolean;
const sent: unknown[] = [];

beforeEach(() => {
  stored = {
    in_app_enabled: true,
    push_enabled: true,
    portal_activity: true,
    usage_warnings: true,
    email_digest: 'weekly',
  };
  refuse = false;
  sent.length = 0;
  cloud.use(
    http.get(at('/user/notifications'), () => HttpResponse.json(stored)),
    http.patch(at('/user/notifications'), async ({ request }) => {
      const body = (await request.json()) as Record<string, unknown>;
      sent.push(body);
      if (refuse) return HttpResponse.json({ detail: 'No.' }, { status: 500 });
      stored = { ...stored, ...body };
      return HttpResponse.json(stored);
    }),
  );
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <ChannelsPane />
    </QueryClientProvider>,
  );
});

describe('the channels pane', () => {
  it('sends one change for a quick double click and "Never" as none', async () => {
    const inApp = await screen.findByRole('switch', { name: 'In the app' });
    await userEvent.dblClick(inApp);
    await waitFor(() =>
      expect(screen.getByRole('switch', { name: 'In the app' })).toHaveAttribute('aria-checked', 'false'),
    );
    await waitFor(() => expect(screen.getByRole('radio', { name: 'Never' })).toBeEnabled());
    await userEvent.click(screen.getByRole('radio', { name: 'Never' }));
    await waitFor(() => expect(screen.getByRole('radio', { name: 'Never' })).toHaveAttribute('aria-checked', 'true'));
    expect(sent).toEqual([{ in_app_enabled: false }, { email_digest: 'none' }]);
  });

  it("shows the cloud's value and the error line after a refused change", async () => {
    refuse = true;
    await userEvent.click(await screen.findByRole('switch', { name: 'Running low on credits' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(CHANGE_FAILED);
    expect(screen.getByRole('switch', { name: 'Running low on credits' })).toHaveAttribute('aria-checked', 'true');
    expect(sent).toEqual([{ usage_warnings: false }]);
  });
});
