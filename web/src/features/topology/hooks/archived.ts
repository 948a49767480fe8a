// The archived members as the panel lists them, and how the panel's list
// changes after a restore, a delete or a move.
import type { Helper } from '../../../lib/cloud/helpers';

export interface ArchivedCompanion {
  readonly companion: Helper;
  readonly bots: readonly Helper[];
}

export interface ArchivedGroups {
  readonly companions: readonly ArchivedCompanion[];
  /** Bots whose companion is not archived. */
  readonly unassigned: readonly Helper[];
}

export function groupArchived(list: readonly Helper[]): ArchivedGroups {
  const companions = list.filter((h) => h.agent_type === 'companion');
  const ids = new Set(companions.map((c) => c.id));
  const bots = list.filter((h) => h.agent_type === 'bot');
  return {
    companions: companions.map((companion) => ({
      companion,
      bots: bots.filter((b) => b.parent_companion_id === companion.id),
    })),
    unassigned: bots.filter((b) => !b.parent_companion_id || !ids.has(b.parent_companion_id)),
  };
}

/** A restored companion leaves the panel with the bots listed under it. */
export const withoutRestored = (list: readonly Helper[], companionId: string) =>
  list.filter((h) => h.id !== companionId && !(h.agent_type === 'bot' && h.parent_companion_id === companionId));

export const withoutDeleted = (list: readonly Helper[], id: string) => list.filter((h) => h.id !== id);

export const withParent = (list: readonly Helper[], botId: string, companionId: string | null | undefined) =>
  list.map((h) => (h.id === botId ? { ...h, parent_companion_id: companionId ?? null } : h));
