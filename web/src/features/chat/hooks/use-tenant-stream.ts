// Opens the window's tenant-stream connection while mounted.
import { useEffect } from 'react';
import { systemClock } from '../../../lib/clock';
import { isDesktopShell } from '../../../lib/native/native-call';
import { pageStorage } from '../../../lib/page/page-storage';
import { queryClient } from '../../../lib/query-client';
import { useAuthStore } from '../../../stores/auth-store';
import { useChatStore } from '../../../stores/chat-store';
import { fetchCompanionList } from '../api/companions';
import { openEventSource, streamSession, tenantStreamAddress } from '../api/tenant-stream';
import { createAccountNotes } from './account-notes';
import { streamHooks, type StreamContext } from './stream-context';
import { createTenantConnection, type TenantConnection } from './tenant-connection';

const modeOf = (value: unknown): string | null => (typeof value === 'string' ? value : null);

/** The page's context: the page's stores, cache, window and storage. */
export function pageStreamContext(): StreamContext {
  const user = useAuthStore.getState().user;
  return {
    chat: () => useChatStore.getState(),
    modes: { billingMode: modeOf(user?.billing_mode), inferenceMode: modeOf(user?.inference_mode) },
    notes: createAccountNotes(),
    companionCache: new Map(),
    invalidate: (queryKey) => void queryClient.invalidateQueries({ queryKey }),
    raise: (name, detail) =>
      void window.dispatchEvent(detail === undefined ? new Event(name) : new CustomEvent(name, { detail })),
    storage: pageStorage,
    updateUser: (fields) => {
      const auth = useAuthStore.getState();
      if (auth.user) auth.setUser({ ...auth.user, ...fields });
    },
    isDesktop: isDesktopShell(),
    hooks: streamHooks,
  };
}

export function createPageTenantConnection(context: StreamContext = pageStreamContext()): TenantConnection {
  return createTenantConnection({
    clock: systemClock,
    openSource: openEventSource,
    address: tenantStreamAddress,
    ...streamSession,
    listCompanions: fetchCompanionList,
    context,
  });
}

export function useTenantStream(): void {
  useEffect(() => {
    const connection = createPageTenantConnection();
    connection.connect();
    return () => connection.close();
  }, []);
}
