// Notifications for the toaster and the notification list.
import { create } from 'zustand';
import { onSessionEnd } from '../lib/session-end';

export interface AppNotification {
  readonly id: string;
  readonly type: string;
  readonly agentName: string;
  readonly summary: string;
  /** ISO time. */
  readonly timestamp: string;
}

interface NotificationState {
  notifications: readonly AppNotification[];
  push(notification: AppNotification): void;
  dismiss(id: string): void;
}

export const initialNotificationState: Pick<NotificationState, 'notifications'> = { notifications: [] };

export const useNotificationStore = create<NotificationState>()((set) => ({
  ...initialNotificationState,
  push: (notification) =>
    set((state) => ({ notifications: [...state.notifications.filter((n) => n.id !== notification.id), notification] })),
  dismiss: (id) => set((state) => ({ notifications: state.notifications.filter((n) => n.id !== id) })),
}));

onSessionEnd(() => useNotificationStore.setState(initialNotificationState));
