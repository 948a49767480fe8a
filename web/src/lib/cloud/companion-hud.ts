// What the focus HUD shows of one companion: its work reports and artifacts,
// the world's totals, and invitations to connect a calendar the user has not
// connected yet.
import { queryOptions, useQueries, useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useRef, useState } from 'react';
import { systemClock, type Clock } from '../clock';
import { openExternalUrl } from '../safe-links';
import { api } from './api';
import { libraryOverviewKey, libraryOverviewQuery } from './library-overview';
import {
  connectedToolkitIds,
  fetchConnections,
  integrationKeys,
  useConnections,
  useIntegrationCatalogue,
  type CatalogueToolkit,
  type Connection,
} from './integrations';

type Row = Readonly<Record<string, unknown>>;

export interface CalendarInvitation {
  readonly toolkit: string;
  readonly name: string;
  readonly logo: string | null;
}

export const CALENDAR_TOOLKITS = ['googlecalendar', 'outlook', 'calendly'] as const;
export const MAX_INVITATIONS = 2;
export const CONNECT_POLL_MS = 2000;
export const CONNECT_POLL_LIMIT_MS = 5 * 60_000;
const LIBRARY_REFETCH_MS = 120_000;
const LIBRARY_STALE_MS = 30_000;
const INTEGRATIONS_REFETCH_MS = 300_000;
const CONFIG_CHANGED_EVENT = 'config-changed';

export const companionHudKeys = {
  reports: (companionId: string) => ['library-reports', companionId] as const,
  artifacts: ['library-artifacts-list'] as const,
  overview: libraryOverviewKey,
  integrations: integrationKeys.list,
};

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

/** Whether the id is a companion record's (8-4-4-4-12 hexadecimal digits); "olvy" is not. */
export const isCompanionUuid = (id: string): boolean => UUID.test(id);

const isRow = (value: unknown): value is Row => typeof value === 'object' && value !== null && !Array.isArray(value);

/** The rows of an answer that is a list, or an object holding one under `field`. */
function rowsOf(answer: unknown, field: string): Row[] {
  const list = isRow(answer) ? answer[field] : answer;
  return Array.isArray(list) ? list.filter(isRow) : [];
}

const count = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);
const totalOf = (overview: unknown, part: string, field: string): number => {
  const section = isRow(overview) ? overview[part] : undefined;
  return isRow(section) ? count(section[field]) : 0;
};

/** The calendar services offered: in order, not connected, present in the catalogue; two at most. */
export function calendarInvitations(
  integrations: readonly Connection[],
  toolkits: readonly CatalogueToolkit[],
): CalendarInvitation[] {
  const connected = connectedToolkitIds(integrations);
  const invitations: CalendarInvitation[] = [];
  for (const toolkit of CALENDAR_TOOLKITS) {
    if (invitations.length >= MAX_INVITATIONS) break;
    if (connected.has(toolkit)) continue;
    const entry = toolkits.find((row) => row.id === toolkit);
    if (!entry) continue;
    invitations.push({ toolkit, name: entry.name, logo: entry.logo });
  }
  return invitations;
}

/**
 * Asks the integrations every 2 s until `toolkit` shows as connected (then
 * `onConnected`) or 5 minutes have passed. Returns the function that stops it.
 */
export function pollUntilConnected(
  toolkit: string,
  onConnected: () => void,
  { list = fetchConnections, clock = systemClock }: { list?: () => Promise<Connection[]>; clock?: Clock } = {},
): () => void {
  const until = clock.now() + CONNECT_POLL_LIMIT_MS;
  let stopped = false;
  let timer: ReturnType<Clock['setTimeout']> | null = null;
  const stop = () => {
    stopped = true;
    if (timer !== null) clock.clearTimeout(timer);
  };
  const poll = () => {
    if (stopped) return;
    if (clock.now() >= until) return stop();
    timer = clock.setTimeout(poll, CONNECT_POLL_MS);
    list()
      .then((integrations) => {
        if (stopped || !connectedToolkitIds(integrations).has(toolkit)) return;
        stop();
        onConnected();
      })
      // No answer this time; the next poll asks again.
      .catch(() => {});
  };
  timer = clock.setTimeout(poll, CONNECT_POLL_MS);
  return stop;
}

const libraryTimes = { refetchInterval: LIBRARY_REFETCH_MS, staleTime: LIBRARY_STALE_MS } as const;

export interface CompanionHudOptions {
  readonly clock?: Clock;
}

export function useCompanionHud(
  companionId: string,
  enabled: boolean,
  { clock = systemClock }: CompanionHudOptions = {},
) {
  const queryClient = useQueryClient();
  const companionEnabled = enabled && isCompanionUuid(companionId);

  const [reportsQuery, artifactsQuery, overviewQuery] = useQueries({
    queries: [
      queryOptions({
        queryKey: companionHudKeys.reports(companionId),
        queryFn: async () =>
          rowsOf(await api.library.reports<unknown>({ helper_id: companionId, limit: 40 }), 'reports'),
        enabled: companionEnabled,
        ...libraryTimes,
      }),
      queryOptions({
        queryKey: companionHudKeys.artifacts,
        queryFn: async () => rowsOf(await api.library.artifacts<unknown>({ limit: 60 }), 'artifacts'),
        enabled: companionEnabled,
        ...libraryTimes,
      }),
      queryOptions({ ...libraryOverviewQuery, enabled }),
    ],
  });
  const integrationsQuery = useConnections({
    enabled,
    refetchInterval: INTEGRATIONS_REFETCH_MS,
    staleTime: LIBRARY_STALE_MS,
  });
  const catalogQuery = useIntegrationCatalogue({ enabled });

  // A calendar connected or removed elsewhere changes the invitations.
  useEffect(() => {
    if (!enabled) return;
    const onConfig = (event: Event) => {
      const type = (event as CustomEvent<{ type?: unknown } | undefined>).detail?.type;
      if (type === 'integration_connected' || type === 'integration_disconnected') {
        void queryClient.refetchQueries({ queryKey: companionHudKeys.integrations });
      }
    };
    window.addEventListener(CONFIG_CHANGED_EVENT, onConfig);
    return () => window.removeEventListener(CONFIG_CHANGED_EVENT, onConfig);
  }, [enabled, queryClient]);

  const [connectingToolkit, setConnectingToolkit] = useState<string | null>(null);
  const stopPolling = useRef<(() => void) | null>(null);
  useEffect(() => () => stopPolling.current?.(), []);

  const connectInvitation = useCallback(
    async (toolkit: string) => {
      setConnectingToolkit(toolkit);
      try {
        const answer = await api.integrations.connect<{ auth_url?: unknown } | null>(toolkit);
        const url = typeof answer?.auth_url === 'string' ? answer.auth_url : '';
        if (!url) return;
        await openExternalUrl(url);
        setConnectingToolkit(null);
        stopPolling.current?.();
        stopPolling.current = pollUntilConnected(
          toolkit,
          () => void queryClient.refetchQueries({ queryKey: companionHudKeys.integrations }),
          { clock },
        );
      } catch (error) {
        // The message only: the address may carry a one-time code.
        console.error('Failed to open connect invitation:', error instanceof Error ? error.message : 'unknown error');
      } finally {
        setConnectingToolkit((current) => (current === toolkit ? null : current));
      }
    },
    [clock, queryClient],
  );

  const reports = reportsQuery.data ?? [];
  const reportIds = new Set<unknown>(reports.map((report) => report.id).filter((id) => id !== undefined));
  const artifacts = (artifactsQuery.data ?? []).filter(
    (artifact) => Array.isArray(artifact.report_ids) && artifact.report_ids.some((id: unknown) => reportIds.has(id)),
  );
  const overview = overviewQuery.data;
  const library = [reportsQuery, artifactsQuery, overviewQuery];
  const updatedAt = Math.max(...library.map((query) => query.dataUpdatedAt));

  return {
    reports,
    running: reports.filter((report) => report.is_open === true),
    artifacts,
    worldRunning: totalOf(overview, 'reports', 'open'),
    worldReports: totalOf(overview, 'reports', 'total'),
    worldKnowledge: totalOf(overview, 'knowledge', 'total'),
    worldUploads: totalOf(overview, 'uploads', 'total'),
    isLoading: library.some((query) => query.isLoading),
    isError: library.some((query) => query.isError),
    updatedAt: updatedAt > 0 ? updatedAt : null,
    refetch: () => Promise.all(library.map((query) => query.refetch())),
    invitations: calendarInvitations(integrationsQuery.data ?? [], catalogQuery.data ?? []),
    invitationsLoading: integrationsQuery.isLoading || catalogQuery.isLoading,
    invitationsError: integrationsQuery.isError || catalogQuery.isError,
    connectingToolkit,
    connectInvitation,
  };
}
