import { QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createQueryClient } from '../../../lib/query-client';
import type { KeyValueStorage } from '../../../lib/page/page-storage';
import { useAuthStore } from '../../../stores/auth-store';
import { useNotificationStore } from '../../../stores/notification-store';
import { at, cloud, makeJwt } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { IntegrationsView } from './integrations-view';

const CATALOGUE = {
  toolkits: [
    { id: 'gmail', name: 'Gmail', categories: ['Email'], auth_schemes: ['OAUTH2'] },
    { id: 'github', name: 'GitHub', categories: ['Developer Tools'] },
    { id: 'bitbucket', name: 'Bitbucket', categories: ['developer tools'] },
    { id: 'telegram', name: 'Telegram', categories: ['Communication'] },
    { id: 'stockr', name: 'Stockr', description: 'Tracks inventory.', categories: ['Inventory'] },
    { id: 'keyvault', name: 'Key Vault', categories: ['Security'] },
  ],
};

const memory = (entries: Record<string, string> = {}): KeyValueStorage & { entries: Record<string, string> } => ({
  entries,
  get: (key) => entries[key] ?? null,
  set: (key, value) => void (entries[key] = value),
  remove: (key) => void delete entries[key],
});

function signIn(tenantType: 'personal' | 'business') {
  const jwt = makeJwt({ sub: 'u1', tenant_type: tenantType, exp: Math.floor(Date.now() / 1000) + 900 });
  localStorage.setItem('olvy_jwt', jwt);
  useAuthStore.setState({ jwt });
}

function withCloud({ connections = [] as object[], sources = [] as object[] } = {}) {
  const sourcesAsked = vi.fn();
  cloud.use(
    http.get(at('/integrations/catalog'), () => HttpResponse.json(CATALOGUE)),
    http.get(at('/integrations'), () => HttpResponse.json(connections)),
    http.get(at('/org-data/sources'), () => {
      sourcesAsked();
      return HttpResponse.json({ sources });
    }),
    http.post(at('/active-context/update'), () => HttpResponse.json({ ok: true })),
  );
  return { sourcesAsked };
}

function show({ session = memory(), clock = new ManualClock() } = {}) {
  const client = createQueryClient();
  client.setDefaultOptions({ queries: { ...client.getDefaultOptions().queries, retryDelay: 0 } });
  render(
    <QueryClientProvider client={client}>
      <IntegrationsView clock={clock} session={session} />
    </QueryClientProvider>,
  );
  return { clock, client };
}

const pastSkeletons = async (clock: ManualClock) => {
  act(() => clock.advance(700));
  return screen.findByRole('button', { name: 'Connect Gmail' });
};

beforeEach(() => {
  signIn('personal');
  useNotificationStore.setState({ notifications: [] });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('browsing the catalogue', () => {
  it('shows eight skeletons and no chips for at least 700 ms, then the cards without hidden toolkits', async () => {
    withCloud();
    const { clock } = show();
    await waitFor(() => expect(screen.queryAllByTestId('integration-card-skeleton')).toHaveLength(8));
    act(() => clock.advance(699));
    expect(screen.queryByRole('group', { name: 'Categories' })).toBeNull();
    const gmail = await pastSkeletons(clock);
    expect(gmail).toHaveTextContent('Read and send email from your Gmail.');
    expect(screen.getByTitle('Tracks inventory.')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Telegram/ })).toBeNull();
    const chips = within(screen.getByRole('group', { name: 'Categories' }));
    expect(chips.getByRole('button', { name: 'All 5' })).toHaveAttribute('aria-pressed', 'true');
    expect(chips.getByRole('button', { name: 'Dev Tools 2' })).toBeInTheDocument();
    expect(chips.getByRole('button', { name: 'Finance 0' })).toBeInTheDocument();
    expect(chips.getByRole('button', { name: 'Other 2' })).toBeInTheDocument();
  });

  it('filters 150 ms after the last keystroke, by blurb too, and says when nothing matches', async () => {
    withCloud();
    const { clock } = show();
    await pastSkeletons(clock);
    const field = screen.getByPlaceholderText('Search integrations...');
    await userEvent.type(field, 'pull requests');
    act(() => clock.advance(149));
    expect(screen.getByRole('button', { name: 'Connect Gmail' })).toBeInTheDocument();
    act(() => clock.advance(1));
    expect(screen.queryByRole('button', { name: 'Connect Gmail' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Connect GitHub' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Connect Bitbucket' })).toBeInTheDocument();

    await userEvent.clear(field);
    await userEvent.type(field, 'zzz');
    act(() => clock.advance(150));
    expect(screen.getByText("Nothing matches 'zzz'.")).toBeInTheDocument();
    await userEvent.clear(field);
    act(() => clock.advance(150));
    await userEvent.click(screen.getByRole('button', { name: 'Finance 0' }));
    expect(screen.getByText('No integrations in this category yet.')).toBeInTheDocument();
  });

  it('offers "Retry" after the catalogue failed three times, and reads it again', async () => {
    withCloud();
    let fail = true;
    cloud.use(
      http.get(at('/integrations/catalog'), () =>
        fail ? HttpResponse.json({ detail: 'down' }, { status: 500 }) : HttpResponse.json(CATALOGUE),
      ),
    );
    const { clock } = show();
    act(() => clock.advance(700));
    expect(await screen.findByText('Failed to load integration catalog.')).toBeInTheDocument();
    fail = false;
    await userEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(await screen.findByRole('button', { name: 'Connect Gmail' })).toBeInTheDocument();
  });

  it('takes the hand-off filter once, into the search, on the Browse tab', async () => {
    withCloud();
    const session = memory({ olvy_integrations_filter: 'git' });
    const { clock } = show({ session });
    act(() => clock.advance(700));
    expect(await screen.findByRole('button', { name: 'Connect GitHub' })).toBeInTheDocument();
    expect(screen.getByPlaceholderText('Search integrations...')).toHaveValue('git');
    expect(screen.queryByRole('button', { name: 'Connect Gmail' })).toBeNull();
    expect(screen.getByRole('tab', { name: 'Browse' })).toHaveAttribute('aria-selected', 'true');
    expect(session.entries).toEqual({});
  });
});

describe('connecting', () => {
  it('outside the shell points the click-time popup at the checked address; a connected card reads "Open"', async () => {
    const popup = { closed: false, location: { href: 'about:blank' }, close: vi.fn() };
    const open = vi.spyOn(window, 'open').mockReturnValue(popup as unknown as Window);
    withCloud({ connections: [{ id: 'c1', composio_toolkit: 'github', status: 'connected' }] });
    cloud.use(
      http.get(at('/integrations/composio/gmail/connect'), () =>
        HttpResponse.json({ auth_url: 'https://auth.example.com/a' }),
      ),
    );
    const { clock } = show();
    await userEvent.click(await pastSkeletons(clock));
    expect(open).toHaveBeenCalledWith('about:blank', '_blank', expect.stringContaining('width=480,height=640'));
    await waitFor(() => expect(popup.location.href).toBe('https://auth.example.com/a'));
    expect(await screen.findByRole('button', { name: 'Open GitHub' })).toBeInTheDocument();
  });

  it('a refused address fails the connect with the shared notice', async () => {
    vi.spyOn(window, 'open').mockReturnValue(null);
    withCloud();
    cloud.use(
      http.get(at('/integrations/composio/gmail/connect'), () =>
        HttpResponse.json({ auth_url: 'https://user:pass@auth.example.com/a' }),
      ),
    );
    const { clock } = show();
    await userEvent.click(await pastSkeletons(clock));
    await waitFor(() =>
      expect(useNotificationStore.getState().notifications[0]?.summary).toBe(
        "Couldn't start connecting that integration. Nothing was changed — try again.",
      ),
    );
  });

  it('asks for an API key when the toolkit needs one: a refusal is shown, a success closes 1.5 s later', async () => {
    vi.spyOn(window, 'open').mockReturnValue(null);
    withCloud();
    const sent: unknown[] = [];
    cloud.use(
      http.get(at('/integrations/composio/keyvault/connect'), () => HttpResponse.json({ needs_api_key: true })),
      http.post(at('/integrations/composio/keyvault/connect-api-key'), async ({ request }) => {
        const body = (await request.json()) as { api_key: string };
        sent.push(body);
        return body.api_key === 'wrong'
          ? HttpResponse.json({ detail: 'That API key was not accepted.' }, { status: 400 })
          : HttpResponse.json({ ok: true });
      }),
    );
    const { clock } = show();
    await pastSkeletons(clock);
    await userEvent.click(screen.getByRole('button', { name: 'Connect Key Vault' }));
    const dialog = await screen.findByRole('dialog', { name: 'Connect Olvy OS to Keyvault' });
    const field = within(dialog).getByPlaceholderText('Paste your Keyvault API key...');
    expect(field).toHaveFocus();
    expect(field).toHaveAttribute('type', 'password');
    expect(within(dialog).getByRole('button', { name: 'Connect' })).toBeDisabled();
    await userEvent.type(field, '  wrong {Enter}');
    expect(await within(dialog).findByText('That API key was not accepted.')).toBeInTheDocument();
    await userEvent.clear(field);
    await userEvent.type(field, 'k-123');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Connect' }));
    expect(await within(dialog).findByText('Keyvault connected')).toBeInTheDocument();
    expect(sent).toEqual([{ api_key: 'wrong' }, { api_key: 'k-123' }]);
    act(() => clock.advance(1_499));
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    act(() => clock.advance(1));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('what is connected', () => {
  const connections = [
    {
      id: 'c1',
      composio_toolkit: 'gmail',
      provider: 'gmail',
      status: 'connected',
      connected_at: '2026-03-04T10:00:00Z',
    },
    { id: 'c2', composio_toolkit: '', provider: 'zapier', status: 'connected' },
  ];

  it("counts a business tenant's sources with its connections, lists sources first", async () => {
    signIn('business');
    withCloud({
      connections,
      sources: [
        { id: 's1', label: 'Main Portfolio', source_type: 'propertyware', credentials_masked: { api_key: '••••1234' } },
      ],
    });
    show();
    const tab = await screen.findByRole('tab', { name: 'Connected (3)' });
    await userEvent.click(tab);
    expect(screen.getByText('Manage your connected integrations.')).toBeInTheDocument();
    const cards = screen.getAllByRole('listitem');
    expect(cards[0]).toHaveTextContent('Main Portfolio');
    expect(within(cards[0]!).queryByRole('button', { name: 'Disconnect' })).toBeNull();
    await userEvent.click(within(cards[0]!).getByRole('button', { name: 'Credentials' }));
    expect(within(cards[0]!).getByRole('region', { name: 'API Credentials' })).toHaveTextContent('api key••••1234');
    expect(cards[1]).toHaveTextContent('Gmail');
    expect(cards[1]).toHaveTextContent(`Connected — ${new Date('2026-03-04T10:00:00Z').toLocaleDateString()}`);
    expect(within(cards[2]!).queryByRole('button', { name: 'Reconnect' })).toBeNull();
    expect(cards[2]).toHaveTextContent('zapier');
  });

  it('counts only connections for a personal tenant and never asks for data sources', async () => {
    const { sourcesAsked } = withCloud({
      connections,
      sources: [{ id: 's1', label: 'Books', source_type: 'quickbooks' }],
    });
    show();
    expect(await screen.findByRole('tab', { name: 'Connected (2)' })).toBeInTheDocument();
    expect(sourcesAsked).not.toHaveBeenCalled();
  });

  it('says a failed read instead of "nothing connected"', async () => {
    withCloud();
    cloud.use(http.get(at('/integrations'), () => HttpResponse.json({}, { status: 500 })));
    show();
    await userEvent.click(screen.getByRole('tab', { name: 'Connected (0)' }));
    expect(await screen.findByText('Something went wrong on our side. Try again in a moment.')).toBeInTheDocument();
    expect(screen.queryByText('No integrations connected yet.')).toBeNull();
  });

  it('with nothing connected offers to browse', async () => {
    withCloud();
    show();
    await userEvent.click(screen.getByRole('tab', { name: 'Connected (0)' }));
    expect(await screen.findByText('No integrations connected yet.')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Browse Integrations' }));
    expect(screen.getByRole('tab', { name: 'Browse' })).toHaveAttribute('aria-selected', 'true');
  });

  it('reports a failed disconnect through the notification store and keeps the card', async () => {
    withCloud({ connections: connections.slice(0, 1) });
    cloud.use(http.post(at('/integrations/composio/gmail/disconnect'), () => HttpResponse.json({}, { status: 500 })));
    show();
    await userEvent.click(await screen.findByRole('tab', { name: 'Connected (1)' }));
    await userEvent.click(await screen.findByRole('button', { name: 'Disconnect' }));
    await waitFor(() =>
      expect(useNotificationStore.getState().notifications[0]).toMatchObject({
        type: 'failure',
        agentName: 'System',
        summary: "Couldn't disconnect that integration. It's still connected — try again.",
        id: expect.stringMatching(/^integration-disconnect-error-\d+$/),
      }),
    );
    expect(screen.getByRole('button', { name: 'Disconnect' })).toBeEnabled();
  });

  it('asks before removing a data source, and reports a failed removal', async () => {
    signIn('business');
    withCloud({
      sources: [{ id: 's2', label: 'Books', source_type: 'quickbooks', last_synced_at: '2026-05-06T00:00:00Z' }],
    });
    cloud.use(http.delete(at('/org-data/sources/s2'), () => HttpResponse.json({}, { status: 500 })));
    show();
    await userEvent.click(await screen.findByRole('tab', { name: 'Connected (1)' }));
    await userEvent.click(await screen.findByRole('button', { name: 'Disconnect' }));
    const dialog = screen.getByRole('dialog', { name: 'Disconnect Books?' });
    expect(dialog).toHaveTextContent(
      'Its data will stop syncing and the connection is removed. You can connect it again later.',
    );
    await userEvent.click(within(dialog).getByRole('button', { name: 'Disconnect' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(useNotificationStore.getState().notifications[0]?.summary).toBe(
      "Couldn't disconnect that data source. It's still connected — try again.",
    );
  });
});
