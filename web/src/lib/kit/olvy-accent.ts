// The lead companion's colour as the interface's accent. Every window's page
// publishes it on its root element as "--olvy-accent"; style rules mix it into
// tool rows and controls. A window without the team list (a detached chat)
// still has the lead's look kept from the last run, which the theme table
// restores when it loads.
import { useOrbThemeVersion, accentOfAgent } from '../../stores/orb-themes';
import { useSwarmStore, type RosterEntry } from '../../stores/swarm-store';

export const OLVY_ACCENT_PROPERTY = '--olvy-accent';
const FALLBACK_LEAD_ID = 'olvy';

/** The accent of the first lead in the roster ("olvy" without one), "#" and six lower-case hex digits. */
export function olvyAccentColor(
  orchestrators: readonly RosterEntry[] = useSwarmStore.getState().orchestrators,
): string {
  const lead = orchestrators.find((entry) => entry.orchestrator === true);
  return accentOfAgent(lead?.id ?? FALLBACK_LEAD_ID);
}

/** Writes `color` as "--olvy-accent" on the root element when it differs; returns it. */
export function publishOlvyAccent(
  color: string = olvyAccentColor(),
  root: HTMLElement = document.documentElement,
): string {
  if (root.style.getPropertyValue(OLVY_ACCENT_PROPERTY) !== color) root.style.setProperty(OLVY_ACCENT_PROPERTY, color);
  return color;
}

/** The accent, re-read whenever a theme is registered or the roster changes. */
export function useOlvyAccent(): string {
  const orchestrators = useSwarmStore((state) => state.orchestrators);
  // The version only says when to read again; the table itself lives outside the store.
  useOrbThemeVersion((state) => state.version);
  return olvyAccentColor(orchestrators);
}
