import { QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud, makeJwt } from '../../test/cloud';
import { ManualClock } from '../../test/fakes';
import { queryClient } from '../query-client';
import {
  calendarInvitations,
  CONNECT_POLL_LIMIT_MS,
  CONNECT_POLL_MS,
  isCompanionUuid,
  pollUntilConnected,
  useCompanionHud,
} from './companion-hud';
import { connectionsOf, toolkitsOf } from './integrations';
import { SWARM_AGENTS_KEY, swarmAgentsFrom, useSwarmAgents } from './swarm-agents';

const wrapper = ({ children }: { children: ReactNode }) => (
  <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>
);

const COMPANION = '3f2a9c1e-7b4d-4e8a-9c0f-1a2b3c4d5e6f';
const catalog = {
  toolkits: [
    { id: 'googlecalendar', name: 'Google Calendar', logo: 'https://logos.test/g.svg' },
    { id: 'outlook', name: 'Outlook', logo: 'https://logos.test/o.svg' },
    { id: 'calendly', name: 'Calendly', logo: 'https://logos.test/c.svg' },
  ],
};
const googleConnected = [{ id: 'i1', status: 'connected', composio_toolkit: 'googlecalendar' }];

let requests: string[];
beforeEach(() => {
  localStorage.setItem('olvy_jwt', makeJwt({ sub: 'u1', exp: Math.floor(Date.now() / 1000) + 900 }));
  requests = [];
  cloud.events.on('request:start', ({ request }) => void requests.push(new URL(request.url).pathname));
  return () => cloud.events.removeAllListeners();
});

/** The cloud of a user whose integrations answer `integrations` (a function for changing answers). */
function library(integrations: () => unknown[] = () => googleConnected) {
  cloud.use(
    http.get(at('/library/reports'), () =>
      HttpResponse.json([
        { id: 'r1', is_open: true, updated_at: '2026-12-01T10:00:00Z' },
        { id: 'r2', is_open: false },
      ]),
    ),
    http.get(at('/library/artifacts'), () =>
      HttpResponse.json({
        artifacts: [
          { id: 'a1', report_ids: ['r2', 'x'] },
          { id: 'a2', report_ids: ['x'] },
        ],
      }),
    ),
    http.get(at('/library/overview'), () =>
      HttpResponse.json({ reports: { open: 3, total: 17 }, knowledge: { total: 40 } }),
    ),
    http.get(at('/integrations'), () => HttpResponse.json(integrations())),
    http.get(at('/integrations/catalog'), () => HttpResponse.json(catalog)),
  );
}

describe('companion ids', () => {
  it.each([
    [COMPANION, true],
    [COMPANION.toUpperCase(), true],
    ['olvy', false],
    [`${COMPANION}0`, false],
    ['3f2a9c1e7b4d4e8a9c0f1a2b3c4d5e6f', false],
  ])('%s is a companion id: %s', (id, expected) => expect(isCompanionUuid(id)).toBe(expected));
});

describe('the companion HUD', () => {
  it('for "olvy" loads the overview and the integrations, no reports or artifacts', async () => {
    library();
    const { result } = renderHook(() => useCompanionHud('olvy', true), { wrapper });
    await waitFor(() => expect(result.current.invitationsLoading).toBe(false));
    await waitFor(() => expect(result.current.worldReports).toBe(17));
    expect(new Set(requests)).toEqual(
      new Set(['/api/library/overview', '/api/integrations', '/api/integrations/catalog']),
    );
    expect(result.current).toMatchObject({
      reports: [],
      artifacts: [],
      worldRunning: 3,
      worldKnowledge: 40,
      worldUploads: 0,
    });
  });

  it('for a companion: its reports, the running ones, and the artifacts of its reports', async () => {
    library();
    const { result } = renderHook(() => useCompanionHud(COMPANION, true), { wrapper });
    await waitFor(() => expect(result.current.isLoading).toBe(false));
    expect(result.current.reports.map((r) => r.id)).toEqual(['r1', 'r2']);
    expect(result.current.running.map((r) => r.id)).toEqual(['r1']);
    expect(result.current.artifacts.map((a) => a.id)).toEqual(['a1']);
    expect(result.current.updatedAt).toEqual(expect.any(Number));
    expect(requests).toContain('/api/library/reports');
  });

  it('asks nothing while not enabled', async () => {
    const { result } = renderHook(() => useCompanionHud(COMPANION, false), { wrapper });
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(requests).toEqual([]);
    expect(result.current).toMatchObject({ reports: [], invitations: [], updatedAt: null });
  });

  it('with Google Calendar connected invites to Outlook and Calendly', async () => {
    library();
    const { result } = renderHook(() => useCompanionHud('olvy', true), { wrapper });
    await waitFor(() => expect(result.current.invitations).toHaveLength(2));
    expect(result.current.invitations).toEqual([
      { toolkit: 'outlook', name: 'Outlook', logo: 'https://logos.test/o.svg' },
      { toolkit: 'calendly', name: 'Calendly', logo: 'https://logos.test/c.svg' },
    ]);
  });

  it('refetches the integrations when one is connected elsewhere', async () => {
    let answers = 0;
    library(() => (++answers === 1 ? [] : googleConnected));
    const { result } = renderHook(() => useCompanionHud('olvy', true), { wrapper });
    await waitFor(() =>
      expect(result.current.invitations.map((i) => i.toolkit)).toEqual(['googlecalendar', 'outlook']),
    );
    window.dispatchEvent(new CustomEvent('config-changed', { detail: { type: 'companion_updated' } }));
    window.dispatchEvent(new CustomEvent('config-changed', { detail: { type: 'integration_connected' } }));
    await waitFor(() => expect(result.current.invitations.map((i) => i.toolkit)).toEqual(['outlook', 'calendly']));
    expect(answers).toBe(2);
  });

  it('connectInvitation opens the address, polls every 2 s, and stops at the first "connected"', async () => {
    let listed = 0;
    library(() =>
      ++listed >= 3 ? [...googleConnected, { status: 'connected', composio_toolkit: 'outlook' }] : googleConnected,
    );
    cloud.use(
      http.get(at('/integrations/composio/outlook/connect'), () =>
        HttpResponse.json({ auth_url: 'https://auth.test/start?code=1' }),
      ),
    );
    const opened = vi.spyOn(window, 'open').mockReturnValue(null);
    const clock = new ManualClock();
    const { result } = renderHook(() => useCompanionHud('olvy', true, { clock }), { wrapper });
    await waitFor(() => expect(listed).toBe(1));
    await act(() => result.current.connectInvitation('outlook'));
    expect(opened).toHaveBeenCalledWith('https://auth.test/start?code=1', '_blank', 'noopener,noreferrer');
    expect(result.current.connectingToolkit).toBeNull();
    expect(listed).toBe(1);

    clock.advance(CONNECT_POLL_MS);
    await waitFor(() => expect(listed).toBe(2));
    clock.advance(CONNECT_POLL_MS);
    // The third answer shows it connected: the integrations query is asked once more, then nothing.
    await waitFor(() => expect(listed).toBe(4));
    await waitFor(() => expect(result.current.invitations.map((i) => i.toolkit)).toEqual(['calendly']));
    clock.advance(CONNECT_POLL_MS * 5);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(listed).toBe(4);
  });

  it('logs a failed connect and leaves nothing connecting', async () => {
    library();
    cloud.use(http.get(at('/integrations/composio/outlook/connect'), () => HttpResponse.json({}, { status: 500 })));
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { result } = renderHook(() => useCompanionHud('olvy', true), { wrapper });
    await act(() => result.current.connectInvitation('outlook'));
    expect(logged).toHaveBeenCalledWith('Failed to open connect invitation:', expect.any(String));
    expect(result.current.connectingToolkit).toBeNull();
  });
});

describe('polling for a connection', () => {
  it('counts a failed answer as none and gives up after 5 minutes', async () => {
    const clock = new ManualClock();
    const list = vi.fn(() => Promise.reject(new Error('offline')));
    const connected = vi.fn();
    pollUntilConnected('outlook', connected, { list, clock });
    for (let at = 0; at < CONNECT_POLL_LIMIT_MS + CONNECT_POLL_MS * 3; at += CONNECT_POLL_MS) {
      clock.advance(CONNECT_POLL_MS);
      await Promise.resolve();
    }
    expect(list.mock.calls.length).toBe(CONNECT_POLL_LIMIT_MS / CONNECT_POLL_MS - 1);
    expect(clock.pending()).toEqual([]);
    expect(connected).not.toHaveBeenCalled();
  });
});

describe('invitations and agents from answers', () => {
  it('offer at most two calendars, in order, only those in the catalogue', () => {
    const toolkits = toolkitsOf(catalog);
    expect(calendarInvitations([], toolkits).map((i) => i.toolkit)).toEqual(['googlecalendar', 'outlook']);
    expect(calendarInvitations([], toolkits.slice(2)).map((i) => i.toolkit)).toEqual(['calendly']);
    const notConnected = connectionsOf([{ status: 'pending', composio_toolkit: 'googlecalendar' }]);
    expect(calendarInvitations(notConnected, toolkits)[0]!.toolkit).toBe('googlecalendar');
  });

  it('make swarm agents of the helper records', () => {
    expect(
      swarmAgentsFrom([
        { name: 'Juno', role: 'researcher', status: 'working', updated_at: '2026-12-01T10:00:00Z' },
        { name: 'Pax', agent_type: 'bot', status: 'active' },
        { name: 'Scout', status: 'idle' },
        { name: 'Vale', status: 'paused' },
        { id: 'no-name' },
      ]),
    ).toEqual([
      {
        slug: 'juno',
        name: 'Juno',
        role: 'researcher',
        model: 'claude',
        status: 'working',
        last_heartbeat: '2026-12-01T10:00:00Z',
        session_id: null,
        recent_event_count_1h: 0,
      },
      {
        slug: 'pax',
        name: 'Pax',
        role: 'bot',
        model: 'claude',
        status: 'idle',
        last_heartbeat: null,
        session_id: null,
        recent_event_count_1h: 0,
      },
      {
        slug: 'scout',
        name: 'Scout',
        role: 'companion',
        model: 'claude',
        status: 'idle',
        last_heartbeat: null,
        session_id: null,
        recent_event_count_1h: 0,
      },
      {
        slug: 'vale',
        name: 'Vale',
        role: 'companion',
        model: 'claude',
        status: 'offline',
        last_heartbeat: null,
        session_id: null,
        recent_event_count_1h: 0,
      },
    ]);
  });
});

describe('the swarm agents query', () => {
  it('is empty until loaded, then lists the team under its own key, asked again every 15 s', async () => {
    cloud.use(http.get(at('/helpers'), () => HttpResponse.json([{ name: 'Juno', status: 'working' }])));
    const { result } = renderHook(() => useSwarmAgents(), { wrapper });
    expect(result.current).toMatchObject({ agents: [], timestamp: null, isLoading: true });
    await waitFor(() => expect(result.current.agents.map((a) => a.slug)).toEqual(['juno']));
    const query = queryClient.getQueryCache().find({ queryKey: SWARM_AGENTS_KEY, exact: true });
    expect(query?.options).toMatchObject({ refetchInterval: 15_000, staleTime: 10_000 });
  });
});
