// One companion's conversation filling a window of its own.
import type { ReactNode } from 'react';
import { systemClock, type Clock } from '../../../lib/clock';
import { fonts, palette } from '../../../lib/kit';
import { useChatStore } from '../../../stores/chat-store';
import { accentOfAgent, useOrbThemeVersion } from '../../../stores/orb-themes';
import { useSwarmStore, type RosterEntry } from '../../../stores/swarm-store';
import { useCompanionList } from '../hooks/companion-list';
import { composerFileProps, noComposerFiles, type UseComposerFiles } from '../hooks/composer-files';
import { useConversationView } from '../hooks/conversation-view';
import { ChatFeed } from './chat-feed';
import { Composer } from './composer';
import { ConnectionDot } from './conversation-parts';

export interface ShownCompanion {
  readonly id: string;
  readonly slug: string;
  readonly name: string;
}

const MAIN: ShownCompanion = { id: 'olvy', slug: 'olvy', name: 'Olvy' };

/** The roster entry with `companionId` (by id or name), else the focused one; an occupant stands for the main assistant. */
export function shownCompanion(
  orchestrators: readonly RosterEntry[],
  focusIndex: number,
  companionId?: string,
): ShownCompanion {
  const wanted = companionId?.toLowerCase();
  const named =
    wanted === undefined
      ? undefined
      : orchestrators.find((o) => o.id === companionId || o.label.toLowerCase() === wanted);
  const entry = named ?? (wanted === MAIN.slug ? undefined : orchestrators[focusIndex]);
  if (!entry || entry.kind !== undefined) return MAIN;
  return { id: entry.id, slug: entry.label.toLowerCase() || MAIN.slug, name: entry.label || MAIN.name };
}

export interface ChatWindowProps {
  readonly companionId?: string;
  readonly clock?: Clock;
  readonly loginNotice?: ReactNode;
  /** The attachments' list and pieces; without them there is no attach button and the view takes no drops. */
  readonly useFiles?: UseComposerFiles;
}

export function ChatWindow({
  companionId,
  clock = systemClock,
  loginNotice,
  useFiles = noComposerFiles,
}: ChatWindowProps) {
  useCompanionList('[chat]', true);
  const orchestrators = useSwarmStore((state) => state.orchestrators);
  const focusIndex = useSwarmStore((state) => state.focusIndex);
  const shown = shownCompanion(orchestrators, focusIndex, companionId);
  useOrbThemeVersion((state) => state.version);
  const color = accentOfAgent(shown.id);
  const wsStatus = useChatStore((state) => state.wsStatus);
  const { scrollRef, contentRef, scrollToBottom } = useConversationView(shown.slug, clock);
  const files = useFiles('chat');

  return (
    <section
      aria-label={`Chat with ${shown.name}`}
      className="relative flex h-full flex-col gap-2 px-3 pb-2"
      {...files?.dropZone}
    >
      {files?.overlay}
      <header className="flex shrink-0 items-center gap-2 py-2">
        <span
          className="flex-1 text-xs font-bold uppercase"
          style={{ color, fontFamily: fonts.mono, letterSpacing: '0.15em' }}
        >
          {shown.name.toUpperCase()}
        </span>
        <ConnectionDot status={wsStatus} title={`WebSocket: ${wsStatus}`} />
      </header>
      <ChatFeed
        slug={shown.slug}
        name={shown.name}
        scrollRef={scrollRef}
        contentRef={contentRef}
        clock={clock}
        className="min-h-0 flex-1"
      />
      <Composer
        slug={shown.slug}
        name={shown.name}
        voiceId={shown.id}
        {...composerFileProps(files)}
        loginNotice={loginNotice}
        onSent={scrollToBottom}
      />
      <p aria-label="AI disclosure" className="shrink-0 text-center text-[10px]" style={{ color: palette.muted }}>
        AI-generated · responses may be inaccurate
      </p>
    </section>
  );
}
