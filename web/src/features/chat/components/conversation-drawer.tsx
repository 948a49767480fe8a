// The main assistant's conversation docked at the window's right edge, or,
// hidden, a round handle that brings it back.
import { ChevronLeft, ChevronRight, ExternalLink, RotateCw } from 'lucide-react';
import { useEffect, useMemo, type ComponentType, type ReactNode } from 'react';
import { systemClock, type Clock } from '../../../lib/clock';
import { useDetachable, type DetachableOptions } from '../../../lib/detached-panels';
import { palette, shellBackgrounds } from '../../../lib/kit';
import { REDUCED_MOTION, useMediaQuery } from '../../../lib/page/media-query';
import { useChatStore } from '../../../stores/chat-store';
import { followDrawerEvents, useConversationDrawerStore } from '../../../stores/conversation-drawer-store';
import { useSwarmStore } from '../../../stores/swarm-store';
import { startFresh as startFreshInCloud } from '../api/fresh-start';
import { useCompanionList } from '../hooks/companion-list';
import { useCompanionWork } from '../hooks/companion-work';
import { composerFileProps, noComposerFiles, type UseComposerFiles } from '../hooks/composer-files';
import { useConversationView } from '../hooks/conversation-view';
import { DRAWER_MAX_WIDTH, DRAWER_WIDTH_SHARE, HANDLE_D, HANDLE_INSET, useDrawerInsets } from '../hooks/drawer-insets';
import { freshStartAnnouncement, freshStartTarget, freshStartTitle, useFreshStart } from '../hooks/fresh-start';
import { ChatFeed } from './chat-feed';
import { Composer } from './composer';
import { ConnectionDot, PlaceholderBubbles } from './conversation-parts';
import { WorkStage } from './work-stage';

export const DRAWER_TOP = 48;
export const DRAWER_SLIDE_MS = 280;
export const HEADER_HEIGHT = 44;
const SLUG = 'olvy';
const NAME = 'Olvy';
const TOUR_TOOLTIP = 'This is where you and your companions talk.';

const POP_OUT: DetachableOptions = {
  panelType: 'chat',
  panelId: SLUG,
  defaultTitle: 'Chat — Olvy',
  defaultWidth: 420,
  defaultHeight: 650,
  minWidth: 320,
  minHeight: 300,
};

const NO_MESSAGES: readonly unknown[] = [];

export interface ConversationDrawerProps {
  readonly clock?: Clock;
  /** Under the composer: the actions switch. */
  readonly Footer?: ComponentType;
  /** Above the composer while the local login failed: the login card. */
  readonly loginNotice?: ReactNode;
  /** The attachments' list and pieces; without them there is no attach button and the view takes no drops. */
  readonly useFiles?: UseComposerFiles;
  readonly startFresh?: (helperId: string) => Promise<unknown>;
  readonly reducedMotion?: boolean;
}

export function ConversationDrawer({
  clock = systemClock,
  Footer,
  loginNotice,
  useFiles = noComposerFiles,
  startFresh = startFreshInCloud,
  reducedMotion: forcedReducedMotion,
}: ConversationDrawerProps) {
  const open = useConversationDrawerStore((state) => state.open);
  const setOpen = useConversationDrawerStore((state) => state.setOpen);
  const mediaReducedMotion = useMediaQuery(REDUCED_MOTION, false);
  const reducedMotion = forcedReducedMotion ?? mediaReducedMotion;
  useEffect(() => followDrawerEvents(), []);
  useDrawerInsets(open);
  useCompanionList('[drawer]', false);
  const { scrollRef, contentRef, scrollToBottom } = useConversationView(SLUG, clock);
  const work = useCompanionWork(SLUG);
  const wsStatus = useChatStore((state) => state.wsStatus);
  const messageCount = useChatStore((state) => (state.messages[SLUG] ?? NO_MESSAGES).length);
  const { detach } = useDetachable(POP_OUT);
  const files = useFiles('drawer');

  const orchestrators = useSwarmStore((state) => state.orchestrators);
  const focusIndex = useSwarmStore((state) => state.focusIndex);
  const target = useMemo(() => freshStartTarget(orchestrators, focusIndex), [orchestrators, focusIndex]);
  const fresh = useFreshStart(target, { clock, reducedMotion, start: startFresh });
  const targetName = target?.name ?? NAME;
  const { line } = work;
  const slide = reducedMotion ? 'none' : `transform ${DRAWER_SLIDE_MS}ms ease`;

  return (
    <>
      <aside
        aria-label="Conversation drawer"
        aria-hidden={!open || undefined}
        inert={!open}
        data-walkthrough-id="cinematic-chatPanel"
        data-open={open}
        className="fixed right-0 bottom-0 z-[3] flex flex-col"
        style={{
          top: DRAWER_TOP,
          width: `min(${DRAWER_MAX_WIDTH}px, ${DRAWER_WIDTH_SHARE * 100}%)`,
          transform: open ? 'translateX(0)' : 'translateX(100%)',
          transition: slide,
          background: shellBackgrounds.flat,
          borderLeft: `1px solid ${palette.border}`,
        }}
      >
        <header
          data-walkthrough-id="conversation"
          data-walkthrough-tooltip={TOUR_TOOLTIP}
          className="flex shrink-0 items-center gap-2 px-3"
          style={{ height: HEADER_HEIGHT, borderBottom: `1px solid ${palette.border}` }}
        >
          <span
            aria-hidden
            className={`inline-block h-2.5 w-2.5 rounded-full${work.working ? ' drawer-ring' : ''}`}
            data-working={work.working}
            style={{ background: palette.accent }}
          />
          <span className="flex-1 text-sm font-semibold" style={{ color: palette.heading }}>
            {NAME}
          </span>
          <button
            type="button"
            aria-label="Fresh start"
            title={freshStartTitle(fresh.phase, targetName)}
            data-phase={fresh.phase}
            disabled={fresh.phase === 'refreshing'}
            onClick={() => void fresh.run()}
            className="cursor-pointer rounded px-1.5 py-1 text-xs disabled:cursor-default"
            style={{ color: fresh.phase === 'error' ? palette.red : palette.secondary }}
          >
            <RotateCw aria-hidden size={14} className={fresh.phase === 'refreshing' ? 'drawer-spin' : undefined} />
          </button>
          <span role="status" className="sr-only">
            {freshStartAnnouncement(fresh.phase)}
          </span>
          <button
            type="button"
            aria-label="Pop out into separate window"
            title="Pop out into separate window"
            onClick={() => void detach()}
            className="cursor-pointer rounded px-1.5 py-1 text-xs"
            style={{ color: palette.secondary }}
          >
            <ExternalLink aria-hidden size={14} />
          </button>
          <ConnectionDot status={wsStatus} title={`Connection: ${wsStatus}`} />
          <button
            type="button"
            aria-label="Hide the conversation"
            title="Hide the conversation"
            onClick={() => setOpen(false)}
            className="cursor-pointer rounded px-1.5 py-1 text-xs"
            style={{ color: palette.secondary }}
          >
            <ChevronRight aria-hidden size={16} />
          </button>
        </header>
        {line !== '' && (
          // Held off the feed by the feed's own gap between messages.
          <p
            aria-label="Working"
            className="mb-3 shrink-0 truncate px-3 py-1 text-[11px]"
            style={{ color: palette.muted }}
          >
            {line}
          </p>
        )}
        <div className="relative flex min-h-0 flex-1 flex-col gap-2 px-3 pb-2" {...files?.dropZone}>
          {files?.overlay}
          {fresh.phase === 'refreshing' ? (
            <PlaceholderBubbles count={messageCount} />
          ) : (
            <ChatFeed
              slug={SLUG}
              name={NAME}
              scrollRef={scrollRef}
              contentRef={contentRef}
              clock={clock}
              className="min-h-0 flex-1"
            />
          )}
          <WorkStage />
          <Composer
            slug={SLUG}
            name={NAME}
            voiceId={SLUG}
            {...composerFileProps(files)}
            loginNotice={loginNotice}
            onSent={scrollToBottom}
          />
        </div>
        {Footer && (
          <footer className="shrink-0 px-3 py-2" style={{ borderTop: `1px solid ${palette.border}` }}>
            <Footer />
          </footer>
        )}
      </aside>
      {!open && (
        <button
          type="button"
          aria-label={line !== '' ? `Chat — ${line}` : 'Chat'}
          title="Chat"
          data-walkthrough-id="conversation"
          data-walkthrough-tooltip={TOUR_TOOLTIP}
          onClick={() => setOpen(true)}
          className={`fixed z-[3] flex cursor-pointer items-center justify-center rounded-full${work.working ? ' drawer-handle-pulse' : ''}`}
          style={{
            width: HANDLE_D,
            height: HANDLE_D,
            right: HANDLE_INSET,
            top: `calc(50% - ${HANDLE_D / 2}px)`,
            background: shellBackgrounds.flat,
            border: `1px solid ${palette.border2}`,
            color: palette.heading,
          }}
        >
          <ChevronLeft aria-hidden size={16} />
        </button>
      )}
    </>
  );
}
