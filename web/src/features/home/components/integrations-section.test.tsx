import { QueryClientProvider } from '@tanstack/react-query';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createQueryClient } from '../../../lib/query-client';
import { useNotificationStore } from '../../../stores/notification-store';
import { at, cloud } from '../../../test/cloud';
import { IntegrationsSection } from './integrations-section';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function renderSection() {
  return render(
    <QueryClientProvider client={createQueryClient()}>
      <IntegrationsSection />
    </QueryClientProvider>,
  );
}

describe('the interim integrations section', () => {
  it('lists the catalogue and, outside the shell, points the click-time popup at the checked address', async () => {
    const popup = { closed: false, location: { href: 'about:blank' }, close: vi.fn() };
    const open = vi.spyOn(window, 'open').mockReturnValue(popup as unknown as Window);
    cloud.use(
      http.get(at('/integrations/catalog'), () =>
        HttpResponse.json([
          { toolkit: 'gmail', name: 'Gmail' },
          { toolkit: 'slack', name: 'Slack' },
        ]),
      ),
      http.get(at('/integrations/composio/gmail/connect'), () =>
        HttpResponse.json({ auth_url: 'https://auth.example.com/a' }),
      ),
      http.get(at('/integrations'), () => HttpResponse.json([])),
    );
    renderSection();
    await userEvent.click(await screen.findByRole('button', { name: 'Connect Gmail' }));
    expect(open).toHaveBeenCalledWith('about:blank', '_blank', expect.stringContaining('width=480,height=640'));
    await waitFor(() => expect(popup.location.href).toBe('https://auth.example.com/a'));
  });

  it('a refused address fails the connect with the shared notice', async () => {
    vi.spyOn(window, 'open').mockReturnValue(null);
    useNotificationStore.setState({ notifications: [] });
    cloud.use(
      http.get(at('/integrations/catalog'), () => HttpResponse.json([{ toolkit: 'gmail', name: 'Gmail' }])),
      http.get(at('/integrations/composio/gmail/connect'), () =>
        HttpResponse.json({ auth_url: 'https://user:pass@auth.example.com/a' }),
      ),
    );
    renderSection();
    await userEvent.click(await screen.findByRole('button', { name: 'Connect Gmail' }));
    await waitFor(() =>
      expect(useNotificationStore.getState().notifications[0]?.summary).toBe(
        "Couldn't start connecting that integration. Nothing was changed — try again.",
      ),
    );
  });
});
