// The permissions list against msw: a refused change pushes the notice and the
// switch shows what the cloud keeps after the reload.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { beforeEach, describe, expect, it } from 'vitest';
import { useNotificationStore } from '../../../stores/notification-store';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { PERMISSION_FAILED, PermissionsList } from './permissions-list';

let stored: Record<string, boolean>;
let refuse: boolean;
const sent: unknown[] = [];

beforeEach(() => {
  stored = { tier1_auto: true, tier2_auto: true, tier3_auto: false };
  refuse = false;
  sent.length = 0;
  useNotificationStore.setState({ notifications: [] });
  cloud.use(
    http.get(at('/user/tool-approval-config'), () => HttpResponse.json(stored)),
    http.patch(at('/user/tool-approval-config'), async ({ request }) => {
      const body = (await request.json()) as Record<string, boolean>;
      sent.push(body);
      if (refuse) return HttpResponse.json({ detail: 'Nope.' }, { status: 500 });
      stored = { ...stored, ...body };
      return HttpResponse.json(stored);
    }),
  );
});

function show() {
  const clock = new ManualClock();
  clock.time = 1_800_000_000_000;
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <PermissionsList clock={clock} />
    </QueryClientProvider>,
  );
}

describe('the permissions list', () => {
  it('turns "Deleting and sending" on with its warning', async () => {
    show();
    await userEvent.click(await screen.findByRole('switch', { name: 'Deleting and sending' }));
    await waitFor(() =>
      expect(screen.getByRole('switch', { name: 'Deleting and sending' })).toHaveAttribute('aria-checked', 'true'),
    );
    expect(sent).toEqual([{ tier3_auto: true }]);
    expect(screen.getByRole('alert')).toHaveTextContent(
      'Olvy can delete things and send messages out of the app without asking.',
    );
  });

  it("pushes the notice on a refused change and shows the cloud's value", async () => {
    refuse = true;
    show();
    await userEvent.click(await screen.findByRole('switch', { name: 'Everyday work' }));
    await waitFor(() =>
      expect(useNotificationStore.getState().notifications).toEqual([
        expect.objectContaining({
          id: 'permissions-error-1800000000000',
          agentName: 'System',
          summary: PERMISSION_FAILED,
        }),
      ]),
    );
    expect(sent).toEqual([{ tier1_auto: false }]);
    expect(screen.getByRole('switch', { name: 'Everyday work' })).toHaveAttribute('aria-checked', 'true');
  });

  it('offers to try again when the configuration cannot be read', async () => {
    cloud.use(http.get(at('/user/tool-approval-config'), () => HttpResponse.json({}, { status: 500 })));
    show();
    expect(await screen.findByRole('alert')).toHaveTextContent("Couldn't read what she may do without asking.");
    expect(screen.getByRole('button', { name: 'Try again' })).toBeInTheDocument();
  });
});
