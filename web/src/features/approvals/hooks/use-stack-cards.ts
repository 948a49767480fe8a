// The approvals the card stack shows, oldest first: every one not yet settled
// in this view. One resolved before the stack ever showed it is not shown.
import { useCallback, useState } from 'react';
import { useNotificationStore, type AppNotification } from '../../../stores/notification-store';
import { isApprovalType } from './notification-kinds';

export function useStackCards(accepts: (notification: AppNotification) => boolean) {
  const notifications = useNotificationStore((state) => state.notifications);
  const [settled, setSettled] = useState<ReadonlySet<string>>(new Set());
  const [seen, setSeen] = useState<ReadonlySet<string>>(new Set());
  const cards = [...notifications]
    .reverse()
    .filter(
      (n) =>
        isApprovalType(n.type) &&
        (n.type === 'approval' ? n.approvalId !== undefined : accepts(n)) &&
        !settled.has(n.id) &&
        (!n.resolved || seen.has(n.id)),
    );
  // Remembered as soon as shown, so a card resolved later stays to show its result.
  const unseen = cards.filter((card) => !seen.has(card.id));
  if (unseen.length > 0) setSeen(new Set([...seen, ...unseen.map((card) => card.id)]));
  const settle = useCallback((id: string) => setSettled((ids) => new Set(ids).add(id)), []);
  return { cards, settle };
}
