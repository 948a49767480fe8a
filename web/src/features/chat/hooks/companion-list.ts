// The companions the chat views talk to: read from the cloud while the roster
// knows only the main assistant (always in a chat window), and again whenever
// a companion is created, changed or deleted.
import { useEffect } from 'react';
import { helpersFrom, isLeadHelper, rosterCandidates } from '../../../lib/cloud/helpers';
import { registerHelperTheme } from '../../../stores/orb-themes';
import { useSwarmStore, type RosterEntry } from '../../../stores/swarm-store';
import { fetchCompanionList } from '../api/companions';
import { CONFIG_CHANGED_EVENT } from './stream-handlers';

export const COMPANION_CHANGE_TYPES: ReadonlySet<string> = new Set([
  'companion_updated',
  'companion_created',
  'companion_deleted',
]);

/** The roster holds the main assistant alone, occupants aside. */
export function onlyMainAssistant(orchestrators: readonly RosterEntry[]): boolean {
  const companions = orchestrators.filter((entry) => entry.kind === undefined);
  return companions.length === 1 && companions[0]!.label.toLowerCase() === 'olvy';
}

export async function loadCompanions(list: () => Promise<unknown> = fetchCompanionList): Promise<void> {
  const helpers = helpersFrom(await list()).filter(
    (helper) => typeof helper.id === 'string' && typeof helper.name === 'string',
  );
  for (const helper of helpers) {
    registerHelperTheme(helper.id, helper.name, helper.color ?? null, { orchestrator: isLeadHelper(helper) });
  }
  useSwarmStore.getState().setOrchestratorsFromHelpers(rosterCandidates(helpers));
}

/** `logPrefix`: "[drawer]" or "[chat]". */
export function useCompanionList(logPrefix: string, always: boolean) {
  useEffect(() => {
    const load = () =>
      loadCompanions().catch((error: unknown) => console.error(`${logPrefix} Failed to load companions:`, error));
    if (always || onlyMainAssistant(useSwarmStore.getState().orchestrators)) void load();
    const onConfig = (event: Event) => {
      const type = (event as CustomEvent<{ type?: unknown } | null>).detail?.type;
      if (typeof type === 'string' && COMPANION_CHANGE_TYPES.has(type)) void load();
    };
    window.addEventListener(CONFIG_CHANGED_EVENT, onConfig);
    return () => window.removeEventListener(CONFIG_CHANGED_EVENT, onConfig);
  }, [logPrefix, always]);
}
