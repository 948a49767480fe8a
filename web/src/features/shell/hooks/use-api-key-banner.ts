// The notice that an account paying with its own key has none yet: a
// notification whenever it becomes needed, and a banner once onboarding is
// over until the user opens settings or closes it.
import { useEffect, useReducer } from 'react';
import { systemClock, type Clock } from '../../../lib/clock';
import { pageStorage, type KeyValueStorage } from '../../../lib/page/page-storage';
import { useNotificationStore } from '../../../stores/notification-store';
import {
  BYO_NOTIFICATION_ID,
  BYO_PENDING_KEY,
  byoDismissedKey,
  byoNotice,
  byoSettled,
  type ByoNotice,
} from './shell-rules';

export const BYO_SETUP_NEEDED_EVENT = 'olvy-byo-setup-needed';

export interface ApiKeyBanner {
  /** The banner's texts while it shows, else null. */
  readonly shown: ByoNotice | null;
  /** "Open Settings": the banner goes for good and settings open. */
  readonly openSettings: () => void;
  /** "✕": the banner goes for good. */
  readonly dismiss: () => void;
}

export function useApiKeyBanner(
  user: Record<string, unknown> | null,
  openSettings: () => void,
  {
    local = pageStorage,
    clock = systemClock,
    fresh = true,
  }: {
    local?: KeyValueStorage;
    clock?: Clock;
    /** False while the user is the record kept at sign-in, which may be out of date. */
    fresh?: boolean;
  } = {},
): ApiKeyBanner {
  // Storage is the state; this only asks for a fresh read.
  const [, reread] = useReducer((n: number) => n + 1, 0);
  const userId = typeof user?.id === 'string' ? user.id : '';
  const dismissedKey = userId ? byoDismissedKey(userId) : null;
  const pending = local.get(BYO_PENDING_KEY);
  const dismissed = dismissedKey !== null && local.get(dismissedKey) === '1';
  const notice = byoNotice(user, pending);
  // Only the cloud's own answer clears the dismissal: the kept record may predate a switch to an own key.
  const settled = fresh && byoSettled(user);

  useEffect(() => {
    if (!settled) return;
    local.remove(BYO_PENDING_KEY);
    if (dismissedKey) local.remove(dismissedKey);
  }, [settled, dismissedKey, local]);

  // One notification; new texts replace the old one under the same id.
  const summary = notice ? `${notice.title} — ${notice.body}` : null;
  useEffect(() => {
    if (summary === null) return;
    const store = useNotificationStore.getState();
    const existing = store.notifications.find((n) => n.id === BYO_NOTIFICATION_ID);
    if (existing?.summary === summary) return;
    if (existing) store.dismiss(BYO_NOTIFICATION_ID);
    store.push({
      id: BYO_NOTIFICATION_ID,
      type: 'info',
      agentName: 'Olvy',
      summary,
      timestamp: new Date(clock.now()).toISOString(),
    });
  }, [summary, clock]);

  useEffect(() => {
    const onNeeded = () => {
      if (dismissedKey) local.remove(dismissedKey);
      reread();
    };
    window.addEventListener(BYO_SETUP_NEEDED_EVENT, onNeeded);
    return () => window.removeEventListener(BYO_SETUP_NEEDED_EVENT, onNeeded);
  }, [dismissedKey, local]);

  const close = () => {
    local.remove(BYO_PENDING_KEY);
    if (dismissedKey) local.set(dismissedKey, '1');
    reread();
  };
  return {
    shown: notice !== null && !dismissed && user?.onboarding_complete === true ? notice : null,
    openSettings: () => {
      close();
      openSettings();
    },
    dismiss: close,
  };
}
