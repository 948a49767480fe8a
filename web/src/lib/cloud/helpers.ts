// The team as the cloud keeps it: one helper record per member (the lead,
// companions, bots). Every answer of the one "helpers" query colours the
// members' orbs and rebuilds the world's roster; the chat, the drawer and the
// world stage all read the same query.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { queryClient } from '../query-client';
import { registerHelperTheme } from '../../stores/orb-themes';
import { useSwarmStore } from '../../stores/swarm-store';
import { registerAgents } from '../agent-names';
import { onSessionEnd } from '../session-end';
import { api } from './api';

export interface Helper {
  readonly id: string;
  readonly name: string;
  /** "#" and six hex digits; absent when none was chosen. */
  readonly color?: string | null;
  readonly agent_type?: 'orchestrator' | 'companion' | 'bot' | (string & {});
  readonly is_orchestrator?: boolean;
  readonly is_pinned?: boolean;
  readonly is_cultivated?: boolean;
  readonly is_custom?: boolean;
  readonly status?: string;
  readonly parent_companion_id?: string | null;
  readonly voice_id?: string | null;
  readonly persona?: string | null;
  readonly role?: string;
}

export const HELPERS_KEY = ['helpers'] as const;
export const HELPERS_REFETCH_MS = 30_000;
export const HELPERS_STALE_MS = 15_000;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** A member either way the cloud marks the lead. */
export const isLeadHelper = (helper: Pick<Helper, 'is_orchestrator' | 'agent_type'>): boolean =>
  helper.is_orchestrator === true || helper.agent_type === 'orchestrator';

/** The records of an answer as the cloud gave them; anything that is not an object is left out. */
export function helpersFrom(answer: unknown): Helper[] {
  return Array.isArray(answer) ? (answer.filter(isRecord) as unknown as Helper[]) : [];
}

const named = (helper: Helper) => typeof helper.id === 'string' && typeof helper.name === 'string';

/** The members that lead a conversation of their own, which the world's roster is built from: not bots, no parent. */
export const rosterCandidates = (helpers: readonly Helper[]): Helper[] =>
  helpers.filter((helper) => helper.agent_type !== 'bot' && !helper.parent_companion_id);

/**
 * Whether a fresh list leaves the world's roster as it is: the same candidate
 * ids (in any order) as the roster's companions, and as many candidates as
 * the list before.
 */
export function rosterUnchanged(
  candidateIds: readonly string[],
  rosterIds: readonly string[],
  lastCount: number | null,
): boolean {
  const sorted = (ids: readonly string[]) => [...ids].sort().join(',');
  return sorted(candidateIds) === sorted(rosterIds) && candidateIds.length === lastCount;
}

let lastCandidateCount: number | null = null;
onSessionEnd(() => {
  lastCandidateCount = null;
});

/**
 * Every named member's orb theme and name, and the world's roster, whenever
 * the list brings other companions. The rebuild of the roster registers the
 * members it keeps; the others (a pinned lead, bots, members under a
 * companion) are registered here. Without any candidate nothing changes.
 */
export function registerHelpers(helpers: readonly Helper[]): void {
  const members = helpers.filter(named);
  const candidates = rosterCandidates(members);
  if (candidates.length === 0) return;
  const swarm = useSwarmStore.getState();
  const rosterIds = swarm.orchestrators.filter((entry) => entry.kind === undefined).map((entry) => entry.id);
  const candidateIds = candidates.map((member) => member.id);
  if (rosterUnchanged(candidateIds, rosterIds, lastCandidateCount)) return;
  lastCandidateCount = candidates.length;
  const kept = new Set(candidates.filter((member) => member.is_pinned !== true));
  for (const helper of members.filter((member) => !kept.has(member))) {
    registerHelperTheme(helper.id, helper.name, helper.color ?? null, { orchestrator: isLeadHelper(helper) });
  }
  // Bots too, so a bot's parent is known when its work is drawn.
  registerAgents(members);
  swarm.setOrchestratorsFromHelpers(candidates);
}

export async function fetchHelpers(): Promise<Helper[]> {
  const helpers = helpersFrom(await api.helpers.list<unknown>());
  registerHelpers(helpers);
  return helpers;
}

export const helpersQuery = () =>
  queryOptions({
    queryKey: HELPERS_KEY,
    queryFn: fetchHelpers,
    refetchInterval: HELPERS_REFETCH_MS,
    staleTime: HELPERS_STALE_MS,
  });

export const useHelpers = () => useQuery(helpersQuery());

const filled = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);

/**
 * A `companion_updated` event that names a colour or a name registers that one
 * member. Fields the event leaves out come from the member's last known record,
 * so a rename keeps the chosen colour and a lead stays a lead.
 */
export function registerHelperUpdate(update: Readonly<Record<string, unknown>>): void {
  const id = filled(update.companion_id) ?? filled(update.id);
  const name = filled(update.name);
  const color = filled(update.color);
  if (!id || (!name && !color)) return;
  const known = queryClient.getQueryData<Helper[]>(HELPERS_KEY)?.find((helper) => helper.id === id);
  const lead =
    update.is_orchestrator === true ||
    update.agent_type === 'orchestrator' ||
    (update.is_orchestrator === undefined &&
      update.agent_type === undefined &&
      known !== undefined &&
      isLeadHelper(known));
  registerHelperTheme(id, name ?? known?.name ?? '', color ?? known?.color ?? null, { orchestrator: lead });
}
