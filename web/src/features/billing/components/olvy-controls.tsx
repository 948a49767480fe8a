// The toolbar over the world: the three main panels' toggles and the credits
// pill that leads to billing. Shown only while the main companion has the stage.
import { useQuery } from '@tanstack/react-query';
import { Coins, MessageSquare, SlidersHorizontal, SquareTerminal, type LucideIcon } from 'lucide-react';
import { formatCredits } from '../../../lib/billing/format';
import { fonts, palette } from '../../../lib/kit';
import { useMediaQuery } from '../../../lib/page/media-query';
import { PENDING_SETTINGS_SECTION_KEY, requestNavigation } from '../../../lib/page/navigate';
import { useConversationDrawerStore } from '../../../stores/conversation-drawer-store';
import { useSwarmStore } from '../../../stores/swarm-store';
import { useWorldLeftDrawerStore } from '../../../stores/world-left-drawer-store';
import { meterQuery } from '../api/billing-queries';
import { isLowBalance } from '../hooks/credit-rules';

export const CONTROLS_CAPTION =
  'Chat · Console · Configure — tap an item to open or close it · your credits on the right';
const CONFIGURE_SECTION = 'olvy';

/** Whether the toolbar shows: the world in view, the switcher up, and a main companion focused. */
export function useControlsShown(hiddenByShell: boolean): boolean {
  const focused = useSwarmStore((s) => s.orchestrators[s.focusIndex]);
  const worldViewHidden = useSwarmStore((s) => s.worldViewHidden);
  const switcherHidden = useSwarmStore((s) => s.switcherHidden);
  return (
    !hiddenByShell &&
    !worldViewHidden &&
    !switcherHidden &&
    focused?.orchestrator === true &&
    focused.kind === undefined
  );
}

/** Leaves "plans" for the settings window to open at, then asks the shell for the settings. */
export function openBilling(): void {
  try {
    globalThis.sessionStorage.setItem(PENDING_SETTINGS_SECTION_KEY, 'plans');
  } catch {
    // Storage refused: the settings open at their usual section.
  }
  requestNavigation({ nav: 'settings' });
}

function Toggle({
  label,
  icon: Icon,
  pressed,
  onPress,
}: {
  label: string;
  icon: LucideIcon;
  pressed: boolean;
  onPress: () => void;
}) {
  return (
    <button
      type="button"
      aria-pressed={pressed}
      onClick={onPress}
      className="flex items-center gap-1.5 rounded-full px-3 py-1.5 transition-colors duration-150 motion-reduce:transition-none"
      style={{
        fontFamily: fonts.sans,
        fontSize: 12.5,
        color: pressed ? palette.heading : palette.secondary,
        background: pressed ? 'color-mix(in srgb, var(--olvy-accent) 30%, transparent)' : 'transparent',
        boxShadow: pressed ? 'inset 0 0 0 1px color-mix(in srgb, var(--olvy-accent) 60%, transparent)' : undefined,
      }}
    >
      <Icon size={14} aria-hidden />
      {label}
    </button>
  );
}

export function CreditsPill() {
  const meter = useQuery(meterQuery());
  const balance = meter.data?.balance_credits;
  const known = typeof balance === 'number' && Number.isFinite(balance);
  const low = known && isLowBalance(balance, meter.data?.granted_credits);
  let label: string;
  let value;
  if (meter.isPending) {
    label = 'Credits — loading';
    value = <span data-placeholder className="inline-block h-2.5 w-8 animate-pulse rounded-sm bg-white/15" />;
  } else if (!known) {
    label = 'Credits — balance unavailable';
    value = <span title="Balance unavailable">—</span>;
  } else {
    label = `Credits — ${formatCredits(balance)} remaining${low ? ', balance low — buy credits' : ''}`;
    value = formatCredits(balance);
  }
  return (
    <button
      type="button"
      aria-label={label}
      data-low={low || undefined}
      onClick={openBilling}
      className="flex items-center gap-1.5 rounded-full px-3 py-1.5"
      style={{
        fontFamily: fonts.mono,
        fontSize: 12,
        color: low ? palette.amber : palette.heading,
        background: low ? 'rgba(245,158,11,0.14)' : 'rgba(255,255,255,0.06)',
        border: `1px solid ${low ? 'rgba(245,158,11,0.45)' : palette.border2}`,
      }}
    >
      <Coins size={14} aria-hidden style={{ color: low ? palette.amber : 'var(--olvy-accent)' }} />
      <span className="max-md:hidden" style={{ fontFamily: fonts.sans, color: palette.secondary }}>
        Credits
      </span>
      <span style={{ fontWeight: 700, fontVariantNumeric: 'tabular-nums' }}>{value}</span>
    </button>
  );
}

export function OlvyControls({ hidden = false }: { readonly hidden?: boolean }) {
  const shown = useControlsShown(hidden);
  const compact = useMediaQuery('(max-width: 950px)', false);
  const narrow = useMediaQuery('(max-width: 767px)', false);
  const chatOpen = useConversationDrawerStore((s) => s.open);
  const consoleOpen = useWorldLeftDrawerStore((s) => s.open);
  const configureOpen = useSwarmStore((s) => s.panelOpen && s.panelSection === CONFIGURE_SECTION);
  if (!shown) return null;

  const toggleConsole = () => {
    const drawer = useWorldLeftDrawerStore.getState();
    if (drawer.open) drawer.close();
    else drawer.openTab(drawer.tab);
  };
  const toggleConfigure = () => {
    const swarm = useSwarmStore.getState();
    if (configureOpen) swarm.closePanel();
    else swarm.openPanel(CONFIGURE_SECTION, 'full');
  };

  return (
    <div
      data-olvy-controls
      className="pointer-events-none fixed left-1/2 flex -translate-x-1/2 flex-col items-center gap-2"
      style={{ bottom: compact ? 151 : 170, zIndex: 30 }}
    >
      <div
        role="toolbar"
        aria-label="Olvy controls"
        data-walkthrough-id="olvy-controls"
        className="pointer-events-auto flex items-center gap-1 rounded-full p-1 backdrop-blur-md"
        style={{
          background: 'color-mix(in srgb, var(--olvy-accent) 12%, rgba(8,8,10,0.72))',
          border: '1px solid color-mix(in srgb, var(--olvy-accent) 40%, transparent)',
          boxShadow: '0 8px 30px rgba(0,0,0,0.45), 0 0 24px color-mix(in srgb, var(--olvy-accent) 18%, transparent)',
        }}
      >
        <Toggle
          label="Chat"
          icon={MessageSquare}
          pressed={chatOpen}
          onPress={() => useConversationDrawerStore.getState().toggle()}
        />
        <Toggle label="Console" icon={SquareTerminal} pressed={consoleOpen} onPress={toggleConsole} />
        <Toggle label="Configure" icon={SlidersHorizontal} pressed={configureOpen} onPress={toggleConfigure} />
        <span aria-hidden className="mx-1 h-5 w-px" style={{ background: palette.border2 }} />
        <CreditsPill />
      </div>
      <p
        className="text-center"
        style={{
          fontFamily: fonts.sans,
          fontSize: 11,
          color: palette.muted,
          maxWidth: narrow ? 300 : undefined,
          whiteSpace: narrow ? 'normal' : 'nowrap',
          textShadow: '0 1px 4px rgba(0,0,0,0.8)',
        }}
      >
        {CONTROLS_CAPTION}
      </p>
    </div>
  );
}
