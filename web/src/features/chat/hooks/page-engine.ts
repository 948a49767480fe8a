// The window's chat engine wired to the page: its stores, the cloud, the
// window, page storage and display frames.
import { approvalText } from '../../../lib/approvals/approval-text';
import { systemClock } from '../../../lib/clock';
import {
  compactSession,
  getWarmSessions,
  isMainWindow,
  killSession,
  listenForAuthError,
  listenForToolBoundary,
  listenForTokens,
  runPrompt,
} from '../../../lib/native';
import { isDesktopShell } from '../../../lib/native/native-call';
import { pageFrames } from '../../../lib/page/frames';
import { guardedStorage, pageStorage } from '../../../lib/page/page-storage';
import { queryClient } from '../../../lib/query-client';
import { useAuthStore } from '../../../stores/auth-store';
import { setLeadingCharOpacity, useChatStore } from '../../../stores/chat-store';
import { chatCloud } from '../api/conversations';
import { upkeepCloud } from '../api/local-sessions';
import { localCloud } from '../api/local-turns';
import { openEventSource, streamSession, tenantStreamAddress } from '../api/tenant-stream';
import { createAccountNotes } from './account-notes';
import { createChatEngine, emptyEngineHooks, type ChatEngine, type EngineHooks } from './chat-engine';
import { createRevealPacer } from './reveal-pacer';
import { createSessionUpkeep } from './session-upkeep';
import { streamHooks, type StreamContext } from './stream-context';
import { createTenantConnection } from './tenant-connection';

/** The page's own engine hooks; the views that own these effects fill them in. */
export const engineHooks: EngineHooks = {
  ...emptyEngineHooks(),
  // A stored approval shows what was done.
  approvalText: (tool, detail) => approvalText(tool, detail).done,
};

const sessionStore = guardedStorage(() => globalThis.sessionStorage);

/** The page's stream context; the modes stay unknown until the engine reads them. */
export function pageStreamContext(): StreamContext {
  return {
    chat: () => useChatStore.getState(),
    modes: { billingMode: null, inferenceMode: null },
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

export function createPageChatEngine(): ChatEngine {
  const context = pageStreamContext();
  const frames = pageFrames(systemClock);
  const pacer = createRevealPacer(
    { now: () => performance.now(), request: frames.request, cancel: frames.cancel },
    {
      showText: (slug, text) => useChatStore.getState().setStreamingText(text, slug),
      showLeadingOpacity: setLeadingCharOpacity,
    },
  );
  return createChatEngine({
    cloud: chatCloud,
    clock: systemClock,
    pacer,
    context,
    connect: (handlers) =>
      createTenantConnection({
        clock: systemClock,
        openSource: openEventSource,
        address: tenantStreamAddress,
        ...streamSession,
        listCompanions: chatCloud.listCompanions,
        context,
        handlers,
      }),
    session: sessionStore,
    events: window,
    address: {
      search: () => window.location.search,
      dropQuery: (key) => {
        const url = new URL(window.location.href);
        if (!url.searchParams.has(key)) return;
        url.searchParams.delete(key);
        window.history.replaceState(window.history.state, '', `${url.pathname}${url.search}${url.hash}`);
      },
    },
    userId: () => {
      const id = useAuthStore.getState().user?.id;
      return typeof id === 'string' && id !== '' ? id : null;
    },
    timeZone: () => Intl.DateTimeFormat().resolvedOptions().timeZone,
    hooks: engineHooks,
    log: console,
    upkeep: createSessionUpkeep({
      cloud: upkeepCloud,
      native: { runPrompt, compactSession, killSession, getWarmSessions },
      clock: systemClock,
      modes: context.modes,
      isDesktop: context.isDesktop,
      log: console,
    }),
    local: {
      cloud: localCloud,
      native: { runPrompt, listenForTokens, listenForToolBoundary, listenForAuthError },
      isMainWindow,
      random: Math.random,
    },
  });
}
