// One notification as a toast: who, what kind, what, when; approvals answered
// in place, consent cards drawn by their own view, library items opening the library.
import type { KeyboardEvent, ReactNode } from 'react';
import { X } from 'lucide-react';
import type { Clock } from '../../../lib/clock';
import { palette, surfaces } from '../../../lib/kit';
import { useNotificationStore, type AppNotification } from '../../../stores/notification-store';
import { accentOfAgent } from '../../../stores/orb-themes';
import { BADGES, clockTime, isApprovalType, isErrorType, LIBRARY_TYPES } from '../hooks/notification-kinds';
import { useApprovalAnswer } from '../hooks/use-approval-answer';
import type { ConsentSlot } from './consent-slot';
import { toolWords } from './tool-approval-card';
import { requestNavigation } from '../../../lib/page/navigate';

interface Props {
  readonly notification: AppNotification;
  readonly consent: ConsentSlot;
  readonly dismiss: () => void;
  readonly clock?: Clock;
}

function squareColour(notification: AppNotification): string {
  if (isErrorType(notification.type)) return palette.red;
  if (isApprovalType(notification.type)) return palette.amber;
  return accentOfAgent(notification.companionSlug ?? notification.agentName.toLowerCase());
}

function ApprovalButtons({ notification, dismiss, clock }: Omit<Props, 'consent'>) {
  const { state, approve, deny } = useApprovalAnswer(notification, { clock, onSettled: dismiss });
  if (state.phase === 'resolved') {
    return (
      <span
        className="text-xs font-semibold"
        style={{ color: state.result === 'denied' ? palette.muted : palette.green }}
      >
        {state.result === 'denied' ? 'Denied' : 'Approved'}
      </span>
    );
  }
  const busy = state.phase === 'submitting';
  return (
    <div className="flex flex-col gap-1">
      <div className="flex gap-2">
        <button
          type="button"
          disabled={busy}
          onClick={approve}
          className="rounded px-2 py-1 text-xs font-semibold"
          style={{ background: palette.gradient, color: palette.page }}
        >
          Approve
        </button>
        <button
          type="button"
          disabled={busy}
          onClick={deny}
          className="rounded px-2 py-1 text-xs"
          style={{ color: palette.body, border: `1px solid ${palette.border2}` }}
        >
          Deny
        </button>
      </div>
      {state.error && (
        <p role="status" className="text-xs" style={{ color: palette.red }}>
          {state.error}
        </p>
      )}
    </div>
  );
}

export function ToastCard({ notification: first, consent, dismiss, clock }: Props) {
  // The toast was made with the notification as it came; it follows the store from then on.
  const notification = useNotificationStore((state) => state.notifications.find((n) => n.id === first.id)) ?? first;
  const badge = BADGES[notification.type];
  const approval = isApprovalType(notification.type);
  const library = LIBRARY_TYPES.has(notification.type);
  const openLibrary = () => {
    requestNavigation({ nav: 'knowledge' });
    dismiss();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget || (event.key !== 'Enter' && event.key !== ' ')) return;
    event.preventDefault();
    openLibrary();
  };
  let body: ReactNode = null;
  if (notification.type === 'approval') {
    body = <ApprovalButtons notification={notification} dismiss={dismiss} clock={clock} />;
  } else if (approval && consent.accepts(notification)) {
    body = consent.render({ notification, surface: 'toast', onAnswered: () => {}, onClose: dismiss });
  }
  return (
    <div
      data-notification-id={notification.id}
      data-type={notification.type}
      className="flex w-[320px] gap-3 rounded-[var(--r-sm)] p-3"
      style={{
        background: surfaces.card.background,
        backdropFilter: surfaces.card.backdropFilter,
        WebkitBackdropFilter: surfaces.card.backdropFilter,
        border: `1px solid ${palette.border2}`,
        cursor: library ? 'pointer' : undefined,
      }}
      {...(library ? { role: 'button', tabIndex: 0, onClick: openLibrary, onKeyDown } : {})}
    >
      <span
        aria-hidden="true"
        className="flex size-7 shrink-0 items-center justify-center rounded text-xs font-bold"
        style={{ background: squareColour(notification), color: palette.page }}
      >
        {notification.agentName.charAt(0).toUpperCase()}
      </span>
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <div className="flex items-center gap-2 text-[10px]">
          <span className="font-semibold tracking-[0.08em]" style={{ color: palette.heading }}>
            {notification.agentName.toUpperCase()}
          </span>
          {badge && (
            <span
              className="rounded px-1"
              data-badge
              style={{ color: badge.color, border: `1px solid ${palette.border}` }}
            >
              {badge.label}
            </span>
          )}
          <span className="ml-auto" style={{ color: palette.muted }}>
            {clockTime(notification.timestamp)}
          </span>
        </div>
        <p className="text-xs" style={{ color: palette.body }}>
          {notification.summary}
        </p>
        {approval && notification.toolName && (
          <p className="text-[10px]" style={{ color: palette.muted }}>
            {toolWords(notification.toolName)}
          </p>
        )}
        {library && (
          <span className="text-xs font-semibold" style={{ color: palette.accent }}>
            Open Library →
          </span>
        )}
        {body}
      </div>
      {!approval && (
        <button
          type="button"
          aria-label="Clear notification"
          className="self-start rounded p-0.5"
          style={{ color: palette.muted }}
          onClick={(event) => {
            event.stopPropagation();
            dismiss();
          }}
        >
          <X size={12} aria-hidden="true" />
        </button>
      )}
    </div>
  );
}
