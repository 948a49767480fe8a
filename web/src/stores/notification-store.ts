// Notifications for the toaster and the notification list.
import { create } from 'zustand';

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

export const useNotificationStore = create<NotificationState>()((set) => ({
  notifications: [],
  push: (notification) =>
    set((state) => ({ notifications: [...state.notifications.filter((n) => n.id !== notification.id), notification] })),
  dismiss: (id) => set((state) => ({ notifications: state.notifications.filter((n) => n.id !== id) })),
}));
