// Which companions are at work and in what state, from the team, the task
// figures and the chat's live work steps. A failed first load is a failure;
// a later one keeps what was loaded.
import { useEffect, useState } from 'react';
import { api, directApi } from '../cloud/api';
import { helpersFrom, isLeadHelper, type Helper } from '../cloud/helpers';
import type { StatusAck } from '../../stores/chat-types';

export type CompanionState = 'executing' | 'working' | 'delegating' | 'reviewing' | 'queued' | 'error';

export const STATE_ORDER: readonly CompanionState[] = [
  'executing',
  'working',
  'delegating',
  'reviewing',
  'queued',
  'error',
];

export interface ListedCompanion {
  readonly helper: Helper;
  readonly slug: string;
  readonly state: CompanionState;
}

/** A companion's slug here: its name in lower case, each run of blanks one "-". */
export const activitySlug = (name: string) => name.toLowerCase().replace(/\s+/g, '-');

/** The members this block lists from: any member that does not lead, and companions. */
export const activityMembers = (helpers: readonly Helper[]) =>
  helpers.filter((helper) => !isLeadHelper(helper) || helper.agent_type === 'companion');

function stateOf(helper: Helper, slug: string, acks: readonly StatusAck[], active: ReadonlySet<string>) {
  const live = acks.findLast(
    (ack) => ack.agentSlug === slug && (ack.phase === 'executing' || ack.phase === 'reviewing'),
  );
  if (live) {
    const text = live.text.toLowerCase();
    if (text.includes('delegat') || text.includes('dispatch')) return 'delegating';
    return live.phase === 'reviewing' ? 'reviewing' : 'executing';
  }
  if (active.has(slug) || helper.status === 'working' || helper.status === 'active') return 'working';
  if (helper.status === 'queued') return 'queued';
  if (helper.status === 'error') return 'error';
  return null;
}

/** The companions at work, in the order of their states (stable within one). */
export function listedCompanions(
  helpers: readonly Helper[],
  acks: readonly StatusAck[],
  active: ReadonlySet<string>,
): ListedCompanion[] {
  const listed: ListedCompanion[] = [];
  for (const helper of activityMembers(helpers)) {
    const slug = activitySlug(typeof helper.name === 'string' ? helper.name : '');
    const state = stateOf(helper, slug, acks, active);
    if (state) listed.push({ helper, slug, state });
  }
  return listed.sort((a, b) => STATE_ORDER.indexOf(a.state) - STATE_ORDER.indexOf(b.state));
}

export interface TeamActivity {
  readonly helpers: readonly Helper[];
  readonly inflight: number;
  readonly completed: number;
}

const countOf = (metrics: unknown, key: string) => {
  const value = (metrics as Record<string, unknown> | null | undefined)?.[key];
  return typeof value === 'number' ? value : 0;
};

/** The team and the task figures, asked together. */
export async function loadTeamActivity(): Promise<TeamActivity> {
  const [helpers, tasks] = await Promise.all([
    api.helpers.list<unknown>(),
    directApi.dataCatalog.getSystem<{ metrics?: unknown } | null>('tasks'),
  ]);
  return {
    helpers: helpersFrom(helpers),
    inflight: countOf(tasks?.metrics, 'inflight_count'),
    completed: countOf(tasks?.metrics, 'completed_count'),
  };
}

export type TeamActivityLoad =
  | { readonly phase: 'loading' }
  | { readonly phase: 'failed' }
  | { readonly phase: 'loaded'; readonly activity: TeamActivity };

/** Loads at mount and whenever `trigger` changes; a failure after a success keeps the earlier answer. */
export function useTeamActivity(trigger: number, load: () => Promise<TeamActivity> = loadTeamActivity) {
  const [state, setState] = useState<TeamActivityLoad>({ phase: 'loading' });
  useEffect(() => {
    let current = true;
    load().then(
      (activity) => current && setState({ phase: 'loaded', activity }),
      () => current && setState((before) => (before.phase === 'loaded' ? before : { phase: 'failed' })),
    );
    return () => {
      current = false;
    };
  }, [trigger, load]);
  return state;
}
