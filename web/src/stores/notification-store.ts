// Notifications for the toaster and the notification list. The main window's
// store is the one shown: elsewhere `push` and `resolveApproval` are sent to
// main as `xwin:notify` and replayed there.
import { create } from 'zustand';
import { emitToMain, isMainWindow, registerReplay } from '../lib/page/cross-window';
import { onSessionEnd } from '../lib/session-end';

export const NOTIFY_XWIN_EVENT = 'xwin:notify';
/** The most notifications kept; the oldest go first. */
export const MAX_NOTIFICATIONS = 100;

export interface AppNotification {
  readonly id: string;
  readonly type: string;
  readonly agentName: string;
  readonly summary: string;
  /** ISO time. */
  readonly timestamp: string;
  /** The companion the notification is about. */
  readonly companionSlug?: string;
  /** Set on a notification that asks for an approval. */
  readonly approvalId?: string;
  /** The tool an approval is for, and what it is given. */
  readonly toolName?: string;
  readonly toolInput?: string;
  readonly resolved?: boolean;
  readonly resolvedResult?: unknown;
}

export interface NotificationState {
  /** Newest first. */
  notifications: readonly AppNotification[];
  push(notification: AppNotification): void;
  resolveApproval(approvalId: string, result?: unknown): void;
  dismiss(id: string): void;
}

export const initialNotificationState: Pick<NotificationState, 'notifications'> = { notifications: [] };

export const useNotificationStore = create<NotificationState>()((set) => ({
  ...initialNotificationState,
  push: (notification) => {
    if (!isMainWindow()) {
      emitToMain(NOTIFY_XWIN_EVENT, { action: 'push', args: [notification] });
      return;
    }
    set((state) =>
      state.notifications.some((n) => n.id === notification.id)
        ? state
        : { notifications: [notification, ...state.notifications].slice(0, MAX_NOTIFICATIONS) },
    );
  },
  resolveApproval: (approvalId, result) => {
    if (!isMainWindow()) {
      emitToMain(NOTIFY_XWIN_EVENT, { action: 'resolveApproval', args: [approvalId, result] });
      return;
    }
    set((state) => ({
      notifications: state.notifications.map((n) =>
        n.approvalId === approvalId
          ? { ...n, resolved: true, resolvedResult: result === undefined ? n.resolvedResult : result }
          : n,
      ),
    }));
  },
  dismiss: (id) => set((state) => ({ notifications: state.notifications.filter((n) => n.id !== id) })),
}));

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Replays one `xwin:notify` payload {action, args} in main; anything else is ignored. */
export function replayNotification(payload: unknown): void {
  if (!isRecord(payload) || !Array.isArray(payload.args)) return;
  const { action, args } = payload as { action: unknown; args: unknown[] };
  const store = useNotificationStore.getState();
  if (action === 'push' && isRecord(args[0]) && typeof args[0].id === 'string') {
    store.push(args[0] as unknown as AppNotification);
  } else if (action === 'resolveApproval' && typeof args[0] === 'string') {
    store.resolveApproval(args[0], args.length > 1 ? args[1] : undefined);
  }
}

registerReplay(NOTIFY_XWIN_EVENT, replayNotification);

// Published for the views that push without importing the store.
const publish = (state: NotificationState) => {
  (globalThis as { __notifStore?: NotificationState }).__notifStore = state;
};
publish(useNotificationStore.getState());
useNotificationStore.subscribe(publish);

onSessionEnd(() => useNotificationStore.setState(initialNotificationState));
