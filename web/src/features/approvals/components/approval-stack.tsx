// The approval cards under the voice pill: at most three, the rest counted
// below. Its height is published for the toasts, which stand below it.
import { useLayoutEffect, useRef } from 'react';
import type { Clock } from '../../../lib/clock';
import { palette } from '../../../lib/kit';
import { stackLayout } from '../hooks/stack-layout';
import { useStackCards } from '../hooks/use-stack-cards';
import { useWindowSize } from '../hooks/use-window-size';
import type { ConsentSlot } from './consent-slot';
import { ToolApprovalCard } from './tool-approval-card';

export const STACK_HEIGHT_VAR = '--approval-stack-h';
const STACK_SPACING = 10;

const noConsent: ConsentSlot = { accepts: () => false, render: () => null };

export function ApprovalStack({
  consent = noConsent,
  clock,
}: {
  readonly consent?: ConsentSlot;
  readonly clock?: Clock;
}) {
  const { cards, settle } = useStackCards(consent.accepts);
  const { width, height } = useWindowSize();
  const layout = stackLayout(cards.length, width, height);
  const shown = cards.slice(0, layout.visible);
  const stack = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    const root = document.documentElement.style;
    const element = stack.current;
    const publish = () =>
      root.setProperty(
        STACK_HEIGHT_VAR,
        element ? `${element.getBoundingClientRect().height + STACK_SPACING}px` : '0px',
      );
    publish();
    if (!element || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(publish);
    observer.observe(element);
    return () => observer.disconnect();
  });
  useLayoutEffect(() => () => document.documentElement.style.setProperty(STACK_HEIGHT_VAR, '0px'), []);

  if (shown.length === 0) return null;
  return (
    <div
      ref={stack}
      data-testid="approval-stack"
      className="fixed left-1/2 z-[65] flex -translate-x-1/2 flex-col gap-2"
      style={{ top: layout.top, width: layout.width }}
    >
      {shown.map((notification) =>
        notification.type === 'approval' ? (
          <ToolApprovalCard
            key={notification.id}
            notification={notification}
            clock={clock}
            onSettled={() => settle(notification.id)}
          />
        ) : (
          <div key={notification.id}>
            {consent.render({
              notification,
              surface: 'stack',
              onAnswered: () => {},
              onClose: () => settle(notification.id),
            })}
          </div>
        ),
      )}
      {layout.more > 0 && (
        <p className="text-center text-xs" style={{ color: palette.muted }}>
          +{layout.more} more
        </p>
      )}
    </div>
  );
}
