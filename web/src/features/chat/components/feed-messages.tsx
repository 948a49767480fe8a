// One entry of a companion's conversation: the user's message, a reply with
// its trail and chips, a status line, or the card that offers to connect an
// integration. Message text is plain text, never Markdown or HTML.
import { useState } from 'react';
import { GlowButton } from '../../../components/ui';
import { systemClock, type Clock } from '../../../lib/clock';
import { toolkitLogoUrl } from '../../../lib/favicon';
import { palette, withAlpha } from '../../../lib/kit';
import { useAuthStore } from '../../../stores/auth-store';
import { useChatStore, type ChatMessage } from '../../../stores/chat-store';
import { connectFromCard } from '../api/feed-actions';
import { relativeTime, sourceLabel, statusLineCompanion, statusLineShown } from '../hooks/feed-rules';
import { useNow } from '../hooks/feed-timing';
import { ArtifactChips, ChannelBadge } from './feed-chips';
import { companionAccent, StepsTrail } from './steps-trail';

export const RELATIVE_TIME_REFRESH_MS = 30_000;

function Time({ at, clock }: { readonly at: string; readonly clock: Clock }) {
  const now = useNow(clock, true, RELATIVE_TIME_REFRESH_MS);
  const text = relativeTime(at, now);
  return text ? (
    <time className="text-[9px]" style={{ color: palette.muted }} dateTime={at}>
      {text}
    </time>
  ) : null;
}

const initialOf = (name: string | undefined) => name?.trim().charAt(0).toUpperCase() || '?';

function AutomationRun({ message }: { readonly message: ChatMessage }) {
  const [open, setOpen] = useState(false);
  const label = (message.configSourceLabel ?? '').replace(/^Automation: /, '') || 'a routine';
  return (
    <li className="chat-automation flex flex-col gap-1 px-3 text-[11px]" data-message-id={message.id} data-role="user">
      <span style={{ color: palette.muted }}>
        Automation ran <span style={{ color: palette.body }}>{label}</span>
      </span>
      {message.content.trim() !== '' && (
        <>
          <button
            type="button"
            className="cursor-pointer self-start text-[10px] underline"
            style={{ color: palette.muted }}
            onClick={() => setOpen(!open)}
          >
            {open ? 'Hide' : 'What she was told'}
          </button>
          {open && (
            <p className="whitespace-pre-wrap" style={{ color: palette.secondary }}>
              {message.content}
            </p>
          )}
        </>
      )}
    </li>
  );
}

interface EntryProps {
  readonly message: ChatMessage;
  readonly clock: Clock;
}

function UserMessage({ message, clock, last }: EntryProps & { readonly last: boolean }) {
  const userName = useAuthStore((state) => state.user?.name);
  const idle = useChatStore((state) => state.streamingTexts[message.agentSlug] === undefined);
  if (message.configSource === 'automation') return <AutomationRun message={message} />;
  const label = sourceLabel(message);
  const initial = initialOf(userName);
  return (
    <li className="flex items-start justify-end gap-2" data-message-id={message.id} data-role="user">
      <div className="flex max-w-[85%] flex-col items-end gap-1">
        {label && (
          <span className="chat-source inline-flex items-center gap-1 text-[9px]" style={{ color: palette.muted }}>
            <span className="rounded px-1 font-semibold" style={{ background: palette.accent, color: palette.page }}>
              O
            </span>
            {label}
          </span>
        )}
        {message.attachments && message.attachments.length > 0 && (
          <div className="flex flex-wrap justify-end gap-1">
            {message.attachments.map((file) => (
              <span
                key={file.id}
                className="chat-attachment rounded px-1.5 text-[10px]"
                style={{ border: `1px solid ${palette.border2}`, color: palette.secondary }}
              >
                {file.name} · {Math.round(file.size / 1024)} KB
              </span>
            ))}
          </div>
        )}
        <span
          className="chat-content rounded-[10px] px-3 py-2 text-[12px] whitespace-pre-wrap"
          style={{ background: withAlpha(palette.brainBlue, 0.14), color: palette.body }}
        >
          {message.content}
        </span>
        <span className="flex items-center gap-1.5">
          <ChannelBadge channel={message.channel} />
          <Time at={message.timestamp} clock={clock} />
        </span>
        {message.queuedCaption && last && idle && (
          <span className="chat-queued text-[10px]" style={{ color: palette.muted }}>
            {message.queuedCaption}
          </span>
        )}
      </div>
      <span
        className="flex h-6 w-6 shrink-0 items-center justify-center rounded-full text-[11px] font-semibold"
        style={{ background: palette.surface, border: `1px solid ${palette.border2}`, color: palette.body }}
        aria-label={`You (${initial})`}
      >
        {initial}
      </span>
    </li>
  );
}

function CompanionInitial({ slug, streaming }: { readonly slug: string; readonly streaming: boolean }) {
  const accent = companionAccent(slug);
  return (
    <span
      className={`flex h-5 w-5 shrink-0 items-center justify-center rounded text-[10px] font-semibold ${streaming ? 'feed-glow' : ''}`}
      style={{ background: accent, color: palette.page, ['--feed-glow' as string]: withAlpha(accent, 0.7) }}
      aria-hidden="true"
    >
      {slug.charAt(0).toUpperCase()}
    </span>
  );
}

/** The reply text; while streaming the newest character fades in and a caret follows. */
function ReplyText({
  text,
  streaming,
  accent,
}: {
  readonly text: string;
  readonly streaming: boolean;
  readonly accent: string;
}) {
  const opacity = useChatStore.getState()._leadingCharOpacity ?? 1;
  if (!streaming) return <span className="chat-content whitespace-pre-wrap">{text}</span>;
  const chars = [...text];
  const last = chars.pop();
  return (
    <span className="whitespace-pre-wrap" aria-label="Reply in progress" aria-live="polite">
      {chars.join('')}
      {last !== undefined && <span style={{ opacity, transition: 'opacity 60ms linear' }}>{last}</span>}
      <span
        className="feed-caret ml-0.5 inline-block align-middle"
        style={{ width: 7, height: 13, background: accent }}
        aria-hidden="true"
      />
    </span>
  );
}

export function Reply({
  message,
  streaming = false,
  clock = systemClock,
}: {
  readonly message: ChatMessage;
  readonly streaming?: boolean;
  readonly clock?: Clock;
}) {
  const accent = companionAccent(message.agentSlug);
  return (
    <li
      className="flex flex-col gap-1"
      data-message-id={message.id}
      data-role="assistant"
      data-streaming={streaming || undefined}
    >
      {message.toolTrail && message.toolTrail.length > 0 && (
        <StepsTrail steps={message.toolTrail} accent={accent} clock={clock} />
      )}
      <div className="flex items-start gap-2">
        <CompanionInitial slug={message.agentSlug} streaming={streaming} />
        <div className="flex min-w-0 flex-col text-[12px]" style={{ color: palette.body }}>
          <span>
            <ReplyText text={message.content} streaming={streaming} accent={accent} />
            {!streaming && (
              <span className="ml-2 inline-flex items-center gap-1.5 align-baseline">
                <ChannelBadge channel={message.channel} />
                <Time at={message.timestamp} clock={clock} />
              </span>
            )}
          </span>
          {!streaming && <ArtifactChips artifacts={message.artifacts} accent={accent} />}
        </div>
      </div>
    </li>
  );
}

function StatusLine({ message }: { readonly message: ChatMessage }) {
  if (!statusLineShown(message)) return null;
  const phase = message.statusPhase ?? 'executing';
  const named = statusLineCompanion(message.content);
  const color = phase === 'failed' ? palette.red : named ? companionAccent(named) : companionAccent(message.agentSlug);
  const marker = phase === 'failed' ? '✕' : phase === 'executing' || phase === 'reviewing' ? '■' : '✓';
  return (
    <li
      className="chat-status-line flex flex-col gap-0.5 px-3 text-[11px]"
      style={{ color }}
      data-message-id={message.id}
      data-role={message.role}
      data-status-phase={phase}
    >
      <span className="flex items-center gap-2">
        <span className={marker === '■' ? 'feed-pulse' : undefined} aria-hidden="true">
          {marker}
        </span>
        {phase === 'received' ? (
          <span className="chat-status-title">Task received from {message.configSource || 'Olvy'}</span>
        ) : (
          <span className="chat-content whitespace-pre-wrap">{message.content}</span>
        )}
      </span>
      {phase === 'received' && (
        <span className="chat-content pl-5 text-[10px] whitespace-pre-wrap" style={{ color: palette.muted }}>
          {message.content}
        </span>
      )}
      <ArtifactChips artifacts={message.artifacts} accent={color} />
    </li>
  );
}

function ConnectCard({ message }: { readonly message: ChatMessage }) {
  const prompt = message.integrationConnect!;
  const [logoFailed, setLogoFailed] = useState(false);
  const logo = toolkitLogoUrl(prompt.toolkit, prompt.logoUrl || null);
  return (
    <li
      className="chat-connect flex items-center gap-2 rounded-[10px] px-3 py-2"
      style={{ background: palette.surface, border: `1px solid ${palette.border}` }}
      data-message-id={message.id}
      data-role="assistant"
    >
      <CompanionInitial slug={message.agentSlug} streaming={false} />
      {!logoFailed && <img src={logo} alt="" className="h-5 w-5 rounded" onError={() => setLogoFailed(true)} />}
      <span className="flex-1 text-[12px]" style={{ color: palette.body }}>
        Connect {prompt.displayName}
      </span>
      <GlowButton compact filled onClick={() => void connectFromCard(prompt.toolkit, prompt.displayName)}>
        Connect
      </GlowButton>
    </li>
  );
}

interface FeedMessageProps {
  readonly message: ChatMessage;
  /** The last message of its conversation (the queued caption shows only there). */
  readonly last?: boolean;
  readonly clock?: Clock;
}

export function FeedMessage({ message, last = false, clock = systemClock }: FeedMessageProps) {
  if (message.channel === 'status') return <StatusLine message={message} />;
  if (message.channel === 'integration_connect' && message.integrationConnect) return <ConnectCard message={message} />;
  if (message.role === 'user') return <UserMessage message={message} clock={clock} last={last} />;
  return <Reply message={message} clock={clock} />;
}
