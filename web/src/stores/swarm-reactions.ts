// How the world answers what the chat and the tenant stream report: worker
// orbs of busy bots, the configuration shortcut, focusing a place or a
// companion, and the dispatch pulse of a sent message.
import { systemClock, type Clock } from '../lib/clock';
import { useSwarmStore, type RosterEntry } from './swarm-store';

/** After this, the configuration panel is opened a second time (the petals close in between). */
export const CONFIGURE_REOPEN_MS = 600;

const BUSY_BOT = new Set(['working', 'active', 'queued', 'thinking', 'delegating']);

type Raw = Readonly<Record<string, unknown>>;

const text = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);

/** At every stream open: a worker orb for each busy bot of the first orchestrator, the others' orbs dissolved. */
export function showWorkerOrbs(companions: readonly Raw[]): void {
  const parentId = useSwarmStore.getState().orchestrators[0]?.id;
  if (!parentId) return;
  for (const bot of companions) {
    const botId = text(bot.id);
    if (!botId || bot.agent_type !== 'bot' || bot.parent_companion_id !== parentId) continue;
    const swarm = useSwarmStore.getState();
    const orbId = `${parentId}-${botId}`;
    const orb = swarm.spawnedOrbs.find((candidate) => candidate.id === orbId && candidate.state !== 'dissolving');
    if (typeof bot.status === 'string' && BUSY_BOT.has(bot.status)) {
      if (!orb) swarm.spawnWorkerOrb(parentId, botId, botId);
    } else if (orb) {
      swarm.dissolveWorkerOrb(orbId);
    }
  }
}

function focus(index: number) {
  const swarm = useSwarmStore.getState();
  if (index >= 0 && index !== swarm.focusIndex) swarm.setFocusIndex(index);
}

/** The lead's panel of a section, opened again a moment later; nothing while the world is hidden. */
export function openConfigure(section: string, clock: Clock = systemClock): void {
  const swarm = useSwarmStore.getState();
  if (swarm.worldViewHidden) return;
  focus(swarm.orchestrators.findIndex((entry) => entry.id === 'olvy'));
  useSwarmStore.getState().openPanel(section, 'quick');
  clock.setTimeout(() => useSwarmStore.getState().openPanel(section, 'quick'), CONFIGURE_REOPEN_MS);
}

function placeIndex(roster: readonly RosterEntry[], place: string): number {
  if (place === 'olvy') {
    const lead = roster.findIndex((entry) => entry.orchestrator === true);
    return lead >= 0 ? lead : roster.length > 0 ? 0 : -1;
  }
  const byKind = roster.findIndex((entry) => entry.kind === place);
  return byKind >= 0 ? byKind : roster.findIndex((entry) => entry.id === place);
}

/** "olvy", "brain" or "marketplace": the world turns to that place's occupant. */
export function showPlace(place: string): void {
  focus(placeIndex(useSwarmStore.getState().orchestrators, place));
}

/** The roster id of a chat slug: the entry with that id, or with that label in lower case. */
export function rosterIdOfSlug(slug: string): string {
  const roster = useSwarmStore.getState().orchestrators;
  const entry = roster.find((e) => e.id === slug) ?? roster.find((e) => e.label.toLowerCase() === slug);
  return entry?.id ?? slug;
}

/** A message sent to a companion pulses its orb. */
export function pulseAgent(slug: string): void {
  useSwarmStore.getState().triggerDispatchPulse(rosterIdOfSlug(slug));
}

/** The companion a quick message went to is focused. */
export function focusOrchestrator(slug: string): void {
  focus(useSwarmStore.getState().orchestrators.findIndex((entry) => entry.label.toLowerCase() === slug));
}
