import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { beforeEach, describe, expect, it } from 'vitest';
import { createQueryClient } from '../../../lib/query-client';
import { useAuthStore } from '../../../stores/auth-store';
import { at, cloud, makeJwt } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { portalColor } from '../../../lib/kit';
import { PortalsPreview } from './portals-preview';
import { PortalsView } from './portals-view';

const NOW = Date.parse('2026-06-15T12:00:00Z');
const HOUR = 3_600_000;
const DAY = 24 * HOUR;
const ago = (ms: number) => new Date(NOW - ms).toISOString();

const SYNCED = {
  id: 'p-synced',
  status: 'synced',
  is_host: true,
  partner_user_name: 'Harbour Partner',
  last_visited_at: '2026-06-10T09:00:00Z',
};
const QUIET = { id: 'p-quiet', status: 'synced', is_host: false, partner_user_name: '', last_visited_at: null };
const SENT = { id: 'p-sent', status: 'invited', is_host: true, partner_email: 'friend@elsewhere.test' };
const WAITING = { id: 'p-wait', status: 'invited', is_host: false, partner_user_name: 'Nadia North' };

const event = (id: string, type: string, age: number, target?: string) => ({
  id,
  actor_user_id: 'x',
  actor_user_name: 'Harbour Partner',
  event_type: type,
  ...(target ? { target_resource: target } : {}),
  timestamp: ago(age),
});

function signIn(tenantType: string) {
  useAuthStore.setState({ jwt: makeJwt({ sub: 'u1', tenant_type: tenantType }) });
}

/** Serves the portal reads and records every request. */
function servePortals({ list = [SYNCED, QUIET, SENT] as object[], pending = [WAITING] as object[] } = {}) {
  const asked: string[] = [];
  cloud.use(
    http.all(at('/*'), ({ request }) => {
      asked.push(`${request.method} ${new URL(request.url).pathname.replace(/^.*\/portals/, '/portals')}`);
    }),
    http.get(at('/portals'), () => HttpResponse.json(list)),
    http.get(at('/portals/pending'), () => HttpResponse.json(pending)),
    http.get(at('/portals/p-synced/audit'), () =>
      HttpResponse.json([
        event('e1', 'file_viewed', 2 * HOUR, 'Plans.md'),
        event('e2', 'portal_synced', 40 * DAY),
        event('e3', 'bulk_export_done', DAY + HOUR),
      ]),
    ),
    http.get(at('/portals/p-quiet/audit'), () => HttpResponse.json({ detail: 'gone' }, { status: 500 })),
  );
  return asked;
}

function show(ui: React.ReactNode) {
  render(<QueryClientProvider client={createQueryClient()}>{ui}</QueryClientProvider>);
}

const clockAt = () => {
  const clock = new ManualClock();
  clock.time = NOW;
  return clock;
};

describe('the portals view', () => {
  beforeEach(() => {
    cloud.use(http.get(at('/team/members'), () => HttpResponse.json({ members: [], seats_used: 1, seats_max: 5 })));
  });

  it('shows a business workspace its team and never the preview', async () => {
    servePortals();
    signIn('business');
    show(<PortalsView />);
    expect(await screen.findByText('1 / 5 seats used')).toBeInTheDocument();
    expect(screen.queryByTestId('portals-preview')).toBeNull();
  });

  it.each([['personal'], ['']])('shows a "%s" workspace the preview and never the team', async (type) => {
    servePortals();
    signIn(type);
    show(<PortalsView />);
    expect(await screen.findByTestId('portals-preview')).toBeInTheDocument();
    expect(screen.queryByRole('heading', { name: 'Team' })).toBeNull();
  });
});

describe('the portals preview', () => {
  it('shows every section of the page, dimmed and out of reach of the pointer', async () => {
    servePortals();
    show(<PortalsPreview clock={clockAt()} />);
    const page = await screen.findByTestId('portals-preview');
    expect(page).toHaveStyle({ opacity: '0.35', pointerEvents: 'none' });
    expect(page).toHaveAttribute('inert');
    const q = within(page);
    expect(await q.findByText('Invited you to connect worlds', {}, { timeout: 5_000 })).toBeInTheDocument();
    expect(q.getByText('Nadia North')).toBeInTheDocument();
    expect(q.getByText('Connect worlds, share knowledge, collaborate.')).toBeInTheDocument();

    const cards = within(q.getByRole('region', { name: 'Connected Worlds', hidden: true })).getAllByRole('listitem', {
      hidden: true,
    });
    expect(cards[0]).toHaveTextContent('Harbour Partner');
    expect(cards[0]).toHaveTextContent(`Visited ${new Date(SYNCED.last_visited_at).toLocaleDateString()}`);
    expect(within(cards[0] as HTMLElement).getByText('Synced')).toHaveStyle({ color: portalColor('p-synced') });
    expect(cards[1]).toHaveTextContent('Collaborator');
    expect(cards[1]).toHaveTextContent('Never visited');

    expect(q.getByText('Sent Invites (1)')).toBeInTheDocument();
    expect(q.getByText('friend@elsewhere.test')).toBeInTheDocument();
    expect(q.getByText('pending')).toBeInTheDocument();

    const activity = await q.findByRole('region', { name: 'Recent Activity', hidden: true });
    await waitFor(() => expect(activity).toHaveTextContent('viewed "Plans.md"'));
    expect(activity).toHaveTextContent('2h ago');
    expect(activity).toHaveTextContent('via Harbour Partner');
    expect(activity).toHaveTextContent('Today');
    expect(activity).toHaveTextContent('Yesterday');
    expect(activity).toHaveTextContent('bulk export done');
    expect(activity).toHaveTextContent('View older activity (1 events)');
    expect(activity).not.toHaveTextContent('connected worlds');
    expect(q.queryByText('No portals yet')).toBeNull();
  });

  it('opens the coming-soon notice on any click and closes it with "Got it" or a click beside it, writing nothing', async () => {
    const user = userEvent.setup();
    const asked = servePortals();
    show(<PortalsPreview clock={clockAt()} />);
    const page = await screen.findByTestId('portals-preview');
    await within(page).findByText('Sent Invites (1)');
    await user.click(page.parentElement as HTMLElement);
    const notice = screen.getByRole('dialog', { name: 'Portals — Coming Soon' });
    expect(notice).toHaveTextContent(
      'Connect your world with other Olvy OS users. Share knowledge, collaborate on projects, and let your companions access shared resources — all with mutual consent and full control.',
    );
    await user.click(within(notice).getByRole('button', { name: 'Got it' }));
    expect(screen.queryByRole('dialog')).toBeNull();

    await user.click(page.parentElement as HTMLElement);
    const again = screen.getByRole('dialog', { name: 'Portals — Coming Soon' });
    await user.click(again.parentElement as HTMLElement);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(asked.filter((line) => !line.startsWith('GET '))).toEqual([]);
  });

  it('shows the empty state when the reads fail', async () => {
    cloud.use(
      http.get(at('/portals'), () => HttpResponse.json({}, { status: 500 })),
      http.get(at('/portals/pending'), () => HttpResponse.error()),
    );
    show(<PortalsPreview clock={clockAt()} />);
    const page = await screen.findByTestId('portals-preview');
    expect(await within(page).findByText('No portals yet')).toBeInTheDocument();
    expect(page).toHaveTextContent('Invite someone to connect your worlds and start collaborating.');
  });
});
