// Calls back once for each notification that enters the store after mounting,
// newest last. Tracked by id, so new ones still count once the store is full.
import { useEffect, useRef } from 'react';
import { useNotificationStore, type AppNotification } from '../../../stores/notification-store';

export function useNewNotifications(onNew: (notification: AppNotification) => void): void {
  const callback = useRef(onNew);
  useEffect(() => {
    callback.current = onNew;
  });
  useEffect(() => {
    let known = new Set(useNotificationStore.getState().notifications.map((n) => n.id));
    return useNotificationStore.subscribe((state) => {
      const fresh = state.notifications.filter((n) => !known.has(n.id));
      known = new Set(state.notifications.map((n) => n.id));
      for (const notification of fresh.reverse()) callback.current(notification);
    });
  }, []);
}
