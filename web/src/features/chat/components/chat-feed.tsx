// One companion's conversation as the chat panels show it: the messages, the
// reply being written, the live steps, the thinking dot and the turn's
// activity line, in a scroll area that follows the end.
import { systemClock, type Clock } from '../../../lib/clock';
import { palette } from '../../../lib/kit';
import { useChatStore, type ChatMessage } from '../../../stores/chat-store';
import { isRunning } from '../hooks/feed-rules';
import type { StickToBottom } from '../hooks/stick-to-bottom';
import { ThinkingDot, TurnActivityLine } from './feed-activity';
import { FeedMessage, Reply } from './feed-messages';
import { companionAccent, LiveSteps } from './steps-trail';

const NO_MESSAGES: readonly ChatMessage[] = [];
/** From this many messages on, the feed reminds that nothing is forgotten. */
export const LONG_CONVERSATION = 30;
export const LONG_CONVERSATION_NOTE = "don't worry — your companions remember everything. just ask them.";

interface ChatFeedProps {
  readonly slug: string;
  /** From `useStickToBottom` of the panel that also holds the composer. */
  readonly scrollRef: StickToBottom['scrollRef'];
  readonly contentRef: StickToBottom['contentRef'];
  readonly clock?: Clock;
  readonly className?: string;
  /** The companion's display name, for the empty feed's prompt. */
  readonly name?: string;
}

export function ChatFeed({ slug, scrollRef, contentRef, clock = systemClock, className, name }: ChatFeedProps) {
  const messages = useChatStore((state) => state.messages[slug] ?? NO_MESSAGES);
  const streaming = useChatStore((state) => state.streamingTexts[slug]);
  const pendingId = useChatStore((state) => state.pendingMessageIds[slug]);
  const thinking = useChatStore(
    (state) => state.thinkingAgent === slug || state.statusAcks.some((ack) => ack.agentSlug === slug && isRunning(ack)),
  );
  const accent = companionAccent(slug);
  const empty = messages.length === 0 && streaming === undefined;
  return (
    <div ref={scrollRef} className={`chat-feed overflow-y-auto ${className ?? ''}`} aria-label="Conversation">
      <div ref={contentRef} className="flex flex-col gap-3 py-2">
        {empty && name !== undefined && (
          <p className="py-10 text-center text-sm" style={{ color: palette.muted }}>
            Message {name}...
          </p>
        )}
        {messages.length >= LONG_CONVERSATION && (
          <p className="text-center text-[11px]" style={{ color: palette.muted }}>
            {LONG_CONVERSATION_NOTE}
          </p>
        )}
        <ol className="flex flex-col gap-3" aria-label="Messages">
          {messages.map((message, index) => (
            <FeedMessage key={message.id} message={message} last={index === messages.length - 1} clock={clock} />
          ))}
        </ol>
        {streaming !== undefined && (
          <ol className="flex flex-col" aria-label="Reply being written">
            <Reply
              message={{
                id: pendingId ?? 'streaming',
                role: 'assistant',
                content: streaming,
                timestamp: '',
                agentSlug: slug,
              }}
              streaming
              clock={clock}
            />
          </ol>
        )}
        <LiveSteps slug={slug} clock={clock} />
        {thinking && streaming === undefined && <ThinkingDot color={accent} />}
        <TurnActivityLine slug={slug} clock={clock} />
      </div>
    </div>
  );
}
