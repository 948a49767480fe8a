// Pieces both chat views draw: the connection dot and the fresh start's
// placeholder bubbles.
import { palette } from '../../../lib/kit';
import type { WsStatus } from '../../../stores/chat-types';
import { placeholderBubbles } from '../hooks/fresh-start';

export const connectionColor = (status: WsStatus): string =>
  status === 'connected' ? palette.accent : status === 'connecting' ? palette.amber : palette.border2;

export function ConnectionDot({ status, title }: { readonly status: WsStatus; readonly title: string }) {
  return (
    <span
      role="img"
      aria-label={title}
      title={title}
      data-status={status}
      className="inline-block h-2 w-2 shrink-0 rounded-full"
      style={{ background: connectionColor(status) }}
    />
  );
}

export function PlaceholderBubbles({ count }: { readonly count: number }) {
  return (
    <ol aria-label="Refreshing" className="flex flex-1 flex-col gap-3 overflow-hidden py-3">
      {placeholderBubbles(count).map((bubble, i) => (
        <li
          key={i}
          data-placeholder-bubble
          className="drawer-bubble rounded-2xl"
          style={{
            width: `${bubble.widthPercent}%`,
            height: bubble.height,
            alignSelf: bubble.right ? 'flex-end' : 'flex-start',
            animationDelay: `${bubble.delayMs}ms`,
            background: palette.surface,
            border: `1px solid ${palette.border}`,
          }}
        />
      ))}
    </ol>
  );
}
