// The Console over the world's left side: a round launcher while closed, and
// while open a drawer of the focused companion's instruments — helpers at
// work, goals, automations, the apps it may drive here, and connected apps.
import { ChevronRight, Monitor, Target, X } from 'lucide-react';
import { useEffect, type ComponentType } from 'react';
import { useCompanionHud } from '../../../lib/cloud/companion-hud';
import { consoleGeometry, fonts, palette, publishOlvyAccent, useOlvyAccent } from '../../../lib/kit';
import { useWindowWidth } from '../../../lib/page/window-width';
import { useChatStore } from '../../../stores/chat-store';
import { useSwarmStore } from '../../../stores/swarm-store';
import { useWorldLeftDrawerStore } from '../../../stores/world-left-drawer-store';
import { openIntegrationsView } from '../api/openers';
import { ActivitySection } from './activity-section';
import { AutomationsSection } from './automations-section';
import { ConsoleSection } from './console-section';
import { consoleKeyframes } from './console-styles';
import { IntegrationsSection } from './integrations-section';

/** The sections other features draw, composed by the route. */
export interface ConsolePieces {
  /** The goals panel and its add button, the section's action. */
  readonly GoalsPanel: ComponentType;
  readonly GoalsAction: ComponentType;
  /** The apps the orchestrator may drive here; untitled inside its section. */
  readonly LocalMachine: ComponentType<{
    readonly companion: { readonly id: string } | null;
    readonly titled?: boolean;
  }>;
}

export interface FocusHudProps {
  readonly hidden: boolean;
  readonly pieces: ConsolePieces;
  /** Opens the library; the shell's own view switch. */
  readonly openLibrary?: () => void;
  /** Opens the connectors (the integrations view); announced to the shell without it. */
  readonly openConnectors?: () => void;
}

const TOP = 48;
const EDGE = 20;

/** The accent as 2-digit hex alpha appended, for "#rrggbb" colours. */
const tint = (accent: string, alpha: string) => (/^#[0-9a-f]{6}$/i.test(accent) ? `${accent}${alpha}` : accent);

function Launcher({ accent, onOpen }: { readonly accent: string; readonly onOpen: () => void }) {
  return (
    <button
      type="button"
      aria-label="Open the Console"
      onClick={onOpen}
      className="console-launcher pointer-events-auto absolute top-1/2 flex -translate-y-1/2 items-center gap-2"
      style={{ left: 10 }}
    >
      <span
        className="relative flex h-[34px] w-[34px] items-center justify-center rounded-full"
        style={{
          border: `1px solid ${tint(accent, '61')}`,
          background: `color-mix(in srgb, ${accent} 12%, black)`,
          boxShadow: `0 0 14px ${tint(accent, '2e')}`,
          color: accent,
        }}
      >
        <span
          aria-hidden
          className="console-ring absolute inset-0 rounded-full"
          style={{ border: `1px solid ${accent}` }}
        />
        <ChevronRight size={15} aria-hidden />
      </span>
      <span
        className="console-launcher-label"
        style={{
          fontFamily: fonts.mono,
          fontSize: 10,
          fontWeight: 700,
          textTransform: 'uppercase',
          color: palette.heading,
        }}
      >
        Console
      </span>
    </button>
  );
}

const STREAM_COLOURS = (accent: string, status: string) =>
  status === 'connected' ? accent : status === 'connecting' ? palette.amber : 'rgba(255,255,255,0.35)';

function Header({ accent, live, onClose }: { accent: string; live: boolean; onClose: () => void }) {
  const status = useChatStore((state) => state.wsStatus);
  return (
    <header
      className="flex h-11 shrink-0 items-center gap-2 px-3"
      style={{ borderBottom: `1px solid ${palette.border}` }}
    >
      <span
        aria-hidden
        data-live={live || undefined}
        className="h-2 w-2 rounded-full"
        style={{ background: accent, boxShadow: `0 0 ${live ? 10 : 4}px ${tint(accent, live ? 'e6' : '66')}` }}
      />
      <span
        className="flex-1"
        style={{
          fontFamily: fonts.mono,
          fontSize: 11,
          fontWeight: 700,
          letterSpacing: '0.22em',
          color: palette.heading,
        }}
      >
        CONSOLE
      </span>
      <span
        role="img"
        aria-label={`Connection: ${status}`}
        title={`Connection: ${status}`}
        data-stream-dot={status}
        className="h-1.5 w-1.5 rounded-full"
        style={{ background: STREAM_COLOURS(accent, status) }}
      />
      <button
        type="button"
        aria-label="Hide the Console"
        onClick={onClose}
        className="rounded p-1"
        style={{ color: palette.muted }}
      >
        <X size={14} aria-hidden />
      </button>
    </header>
  );
}

function Drawer({
  accent,
  companionId,
  onConnectors,
  width,
  pieces: { GoalsPanel, GoalsAction, LocalMachine },
}: {
  pieces: ConsolePieces;
  accent: string;
  companionId: string;
  onConnectors: () => void;
  width: number;
}) {
  const close = useWorldLeftDrawerStore((state) => state.close);
  const hud = useCompanionHud(companionId, true);
  const live = hud.running.length > 0 || hud.invitations.length > 0;
  const companion = useSwarmStore((state) => state.orchestrators.find((entry) => entry.kind === undefined) ?? null);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !event.defaultPrevented) close();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [close]);
  return (
    <aside
      id="world-left-drawer"
      aria-label="Companion instruments"
      className="console-drawer pointer-events-auto absolute inset-y-0 flex flex-col overflow-hidden rounded-xl"
      style={{
        left: EDGE,
        width,
        background: 'rgba(8,8,11,0.78)',
        backdropFilter: 'blur(14px)',
        border: `1px solid ${palette.border}`,
      }}
    >
      <Header accent={accent} live={live} onClose={close} />
      <div
        className="flex min-h-0 flex-1 flex-col gap-3 overflow-y-auto p-3 [scrollbar-width:thin]"
        style={{ paddingBottom: `calc(12px + var(${consoleGeometry.gettingStartedHeightProperty}, 0px))` }}
      >
        <ActivitySection accent={accent} />
        <ConsoleSection title="Goals" Icon={Target} accent={accent} action={<GoalsAction />}>
          <GoalsPanel />
        </ConsoleSection>
        <AutomationsSection accent={accent} />
        <ConsoleSection title="Local Machine" Icon={Monitor} accent={accent}>
          <LocalMachine companion={companion} titled={false} />
        </ConsoleSection>
        <IntegrationsSection accent={accent} onOpen={onConnectors} />
      </div>
    </aside>
  );
}

export function FocusHud({ hidden, openConnectors, pieces }: FocusHudProps) {
  const accent = useOlvyAccent();
  useEffect(() => void publishOlvyAccent(accent), [accent]);
  const open = useWorldLeftDrawerStore((state) => state.open);
  const tab = useWorldLeftDrawerStore((state) => state.tab);
  const openTab = useWorldLeftDrawerStore((state) => state.openTab);
  const focused = useSwarmStore((state) => state.orchestrators[state.focusIndex] ?? null);
  const width = consoleGeometry.consoleWidth(useWindowWidth());
  if (hidden) return null;
  const label = focused?.label ?? 'Olvy';
  return (
    <div
      data-walkthrough-id="cinematic-widgets"
      data-focus-hud
      className="pointer-events-none fixed left-0 bottom-0 z-[3]"
      style={{ top: TOP, width: EDGE + width }}
    >
      <style>{consoleKeyframes}</style>
      <div
        role="group"
        data-stage-layer
        aria-label={`${label}'s work`}
        className="pointer-events-none fixed inset-x-0"
        style={{ top: TOP, bottom: 160, background: 'transparent' }}
      />
      {open ? (
        <Drawer
          accent={accent}
          companionId={focused?.id ?? ''}
          onConnectors={openConnectors ?? openIntegrationsView}
          width={width}
          pieces={pieces}
        />
      ) : (
        <Launcher accent={accent} onOpen={() => openTab(tab)} />
      )}
    </div>
  );
}
