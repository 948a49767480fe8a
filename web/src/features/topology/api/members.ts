// Creating, archiving, restoring, deleting and re-parenting team members.
// Failures are the board's to handle: creation and archiving log a line, the
// panel's calls pass silently, and only a refused move tells the user.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useEffect } from 'react';
import { api } from '../../../lib/cloud/api';
import { helpersFrom, type Helper } from '../../../lib/cloud/helpers';
import { topologyKeys } from './keys';

export const CONFIG_CHANGED_EVENT = 'config-changed';

export interface NewMember {
  readonly name: string;
  readonly role: 'custom';
  readonly agent_type: 'companion' | 'bot';
  readonly parent_companion_id?: string;
  readonly color?: string;
  readonly voice_id?: string;
}

const idOf = (answer: unknown): string | null => {
  const id = typeof answer === 'object' && answer !== null ? (answer as { id?: unknown }).id : undefined;
  return typeof id === 'string' && id !== '' ? id : null;
};

/** The new member's id, when the cloud answered one. */
export async function addMember(member: NewMember): Promise<string | null> {
  return idOf(await api.helpers.add<unknown>({ ...member }));
}

export async function fetchArchived(): Promise<Helper[]> {
  return helpersFrom(await api.helpers.list<unknown>(true));
}

function useRefetchHelpers() {
  const client = useQueryClient();
  return () => client.invalidateQueries({ queryKey: topologyKeys.helpers });
}

export function useAddMember() {
  const refetch = useRefetchHelpers();
  return useMutation({
    mutationFn: addMember,
    onSettled: () => refetch(),
    onError: (error) => console.error('[drag-create] Failed:', error),
  });
}

export function useArchiveMember() {
  const refetch = useRefetchHelpers();
  return useMutation({
    mutationFn: (id: string) => api.helpers.remove(id),
    onSuccess: () => refetch(),
    onError: (error) => console.error('[archive] Failed:', error),
  });
}

export function useRestoreMember() {
  const refetch = useRefetchHelpers();
  return useMutation({
    mutationFn: (id: string) => api.helpers.restore(id),
    onSuccess: () => refetch(),
    onError: () => {},
  });
}

export function useDeleteMember() {
  const refetch = useRefetchHelpers();
  return useMutation({
    mutationFn: (id: string) => api.helpers.permanentDelete(id),
    onSuccess: () => refetch(),
    onError: () => {},
  });
}

export interface BotMove {
  readonly botId: string;
  readonly companionId: string;
}

/** The caller handles a refusal (it puts the bot back and tells the user). */
export function useReassignBot() {
  const refetch = useRefetchHelpers();
  return useMutation({
    mutationFn: ({ botId, companionId }: BotMove) => api.helpers.reassignBot(botId, companionId),
    onSuccess: () => refetch(),
    onError: () => {},
  });
}

export { reportFocus as reportPlace } from '../../../lib/cloud/report-focus';

/** The stream events that change the team. */
export const TEAM_CHANGE_TYPES: ReadonlySet<string> = new Set([
  'companion_created',
  'companion_updated',
  'companion_deleted',
  'bot_spawned',
  'bot_dissolved',
]);

/** Refetches the team on a "config-changed" event of a team change. */
export function useRefetchOnTeamChange(): void {
  const client = useQueryClient();
  useEffect(() => {
    const onChange = (event: Event) => {
      const type = (event as CustomEvent<{ type?: unknown } | null>).detail?.type;
      if (typeof type === 'string' && TEAM_CHANGE_TYPES.has(type)) {
        void client.invalidateQueries({ queryKey: topologyKeys.helpers });
      }
    };
    window.addEventListener(CONFIG_CHANGED_EVENT, onChange);
    return () => window.removeEventListener(CONFIG_CHANGED_EVENT, onChange);
  }, [client]);
}
