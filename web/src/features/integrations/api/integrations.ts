// Connecting and disconnecting integrations and data sources from the
// integrations view; the lists themselves are the shared reads of lib/cloud.
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { api, directApi } from '../../../lib/cloud/api';
import { integrationKeys } from '../../../lib/cloud/integrations';
import { systemClock, type Clock } from '../../../lib/clock';
import { isDesktopShell } from '../../../lib/native/native-call';
import {
  openBlankSignInPopup,
  openSignInWindow,
  signInEnv,
  type ConnectReply,
  type SignInOutcome,
} from '../../../lib/sign-in-window';
import { useNotificationStore } from '../../../stores/notification-store';
import { sourcesQuery, type DataSource } from './org-data';
import { orgDataKeys } from './keys';

export const SYNC_POLL_MS = 3_000;
export const SYNC_POLL_LIMIT_MS = 120_000;
export const CONNECTION_DISCONNECT_FAILED = "Couldn't disconnect that integration. It's still connected — try again.";
export const SOURCE_DISCONNECT_FAILED = "Couldn't disconnect that data source. It's still connected — try again.";

function pushFailure(prefix: string, summary: string) {
  const now = Date.now();
  useNotificationStore.getState().push({
    id: `${prefix}-${now}`,
    type: 'failure',
    agentName: 'System',
    summary,
    timestamp: new Date(now).toISOString(),
  });
}

/** The data sources of a business tenant; none are asked for elsewhere. */
export const useTenantDataSources = (business: boolean) => useQuery({ ...sourcesQuery(), enabled: business });

const useRefreshList = () => {
  const client = useQueryClient();
  return () => client.invalidateQueries({ queryKey: integrationKeys.list });
};

/** The connect flow: an API key asked for, or the sign-in page in a window, the browser or a popup. */
export function useConnectIntegration() {
  const refresh = useRefreshList();
  const mutation = useMutation<SignInOutcome, unknown, { toolkit: string; popup: Window | null }>({
    meta: { action: 'start connecting that integration' },
    mutationFn: ({ toolkit, popup }) =>
      openSignInWindow(
        { toolkit, caller: 'integrations', popup, onConnected: () => void refresh() },
        signInEnv({
          connect: (id) => api.integrations.connect<ConnectReply>(id),
          listIntegrations: () => api.integrations.list<unknown>(),
        }),
      ),
  });
  return {
    ...mutation,
    // Outside the shell the popup opens now, while the click still allows it.
    connect: (toolkit: string) =>
      mutation.mutateAsync({ toolkit, popup: isDesktopShell() ? null : openBlankSignInPopup() }).catch(() => null),
  };
}

export const useConnectWithApiKey = (toolkit: string) =>
  useMutation({ mutationFn: (key: string) => api.integrations.connectWithApiKey(toolkit, key) });

export function useDisconnectIntegration() {
  const refresh = useRefreshList();
  return useMutation({
    mutationFn: (toolkit: string) => api.integrations.disconnect(toolkit),
    onSuccess: () => void refresh(),
    onError: () => pushFailure('integration-disconnect-error', CONNECTION_DISCONNECT_FAILED),
  });
}

/** Disconnects quietly (a failure is ignored), then refreshes the list: the first half of "Reconnect". */
export function useDropConnection() {
  const refresh = useRefreshList();
  return async (toolkit: string) => {
    await api.integrations.disconnect(toolkit).catch(() => null);
    await refresh();
  };
}

export function useRemoveSource() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (id: string) => directApi.orgData.removeSource(id),
    onSettled: () => void client.invalidateQueries({ queryKey: orgDataKeys.sources }),
    onError: () => pushFailure('data-source-disconnect-error', SOURCE_DISCONNECT_FAILED),
  });
}

/**
 * Starts a sync, then reads the sources every 3 s until this one no longer
 * syncs (or 120 s passed); failed requests change nothing on screen.
 */
export function useSyncDataSource(clock: Clock = systemClock) {
  const client = useQueryClient();
  const refresh = () => client.invalidateQueries({ queryKey: orgDataKeys.sources });
  return async (id: string) => {
    try {
      await directApi.orgData.sync(id);
    } catch {
      return;
    }
    await refresh();
    const started = clock.now();
    const poll = () => {
      if (clock.now() - started >= SYNC_POLL_LIMIT_MS) return;
      clock.setTimeout(() => {
        void client
          .fetchQuery({ ...sourcesQuery(), staleTime: 0 })
          .then((sources: DataSource[]) => {
            const source = sources.find((each) => each.id === id);
            if (source?.sync_status === 'syncing') poll();
            else void refresh();
          })
          .catch(poll);
      }, SYNC_POLL_MS);
    };
    poll();
  };
}
