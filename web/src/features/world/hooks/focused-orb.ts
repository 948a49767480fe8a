// Which orb the world's box shows: the focused occupant's, thinking while the
// chat's thinking marker names that occupant (by its id, or by its name in
// lower case as the chat's companion slugs do).
import { useChatStore } from '../../../stores/chat-store';
import { accentOfAgent, useOrbThemeVersion } from '../../../stores/orb-themes';
import { useSwarmStore } from '../../../stores/swarm-store';

/** The lead's theme key, for a world without occupants yet. */
const HOME_ID = 'olvy';

export interface Occupant {
  readonly id: string;
  readonly label: string;
}

/** Whether the chat's thinking marker `slug` names `occupant`. */
export function holdsThinking(occupant: Occupant | undefined, slug: string | null): boolean {
  if (!occupant || slug === null || slug === '') return false;
  return slug === occupant.id || slug === occupant.label.toLowerCase();
}

export interface FocusedOrb {
  readonly id: string;
  readonly thinking: boolean;
}

export function useFocusedOrb(): FocusedOrb {
  const focused = useSwarmStore((state) => state.orchestrators[state.focusIndex]);
  const thinking = useChatStore((state) => holdsThinking(focused, state.thinkingAgent));
  return { id: focused?.id ?? HOME_ID, thinking };
}

/** The focused occupant's accent, read again when a theme changes. */
export function useFocusedAccent(): string {
  const id = useSwarmStore((state) => state.orchestrators[state.focusIndex]?.id ?? HOME_ID);
  useOrbThemeVersion((state) => state.version);
  return accentOfAgent(id);
}
