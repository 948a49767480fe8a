// The team view's cloud calls: the list with its seats, kept fresh for 10 s,
// and the changes, each of which reloads the list once it succeeds.
import { queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { directApi, type TeamInvite } from '../../../lib/cloud/api';
import { readTeam } from '../hooks/team-rules';

export const TEAM_KEY = ['team-members'] as const;
export const TEAM_FRESH_MS = 10_000;

export const teamQuery = () =>
  queryOptions({
    queryKey: TEAM_KEY,
    queryFn: async () => readTeam(await directApi.team.members()),
    staleTime: TEAM_FRESH_MS,
    retry: false,
  });

export const useTeam = () => useQuery(teamQuery());

export interface Invitation {
  readonly email: string;
  readonly role: string;
  readonly tempPassword: string;
}

function readInvitation(answer: unknown, sent: TeamInvite): Invitation {
  const fields = typeof answer === 'object' && answer !== null ? (answer as Record<string, unknown>) : {};
  return {
    email: typeof fields.email === 'string' ? fields.email : sent.email,
    role: typeof fields.role === 'string' ? fields.role : sent.role,
    tempPassword: typeof fields.temp_password === 'string' ? fields.temp_password : '',
  };
}

/** The list read again after a change went through. */
function useReload() {
  const client = useQueryClient();
  return () => client.invalidateQueries({ queryKey: TEAM_KEY });
}

export function useInvite() {
  const reload = useReload();
  return useMutation({
    mutationFn: async (invite: TeamInvite) => readInvitation(await directApi.team.invite(invite), invite),
    onSuccess: () => reload(),
    // The panel shows the failure itself.
    onError: () => undefined,
  });
}

export type MemberChange =
  | { readonly kind: 'role'; readonly id: string; readonly role: string }
  | { readonly kind: 'scopes'; readonly id: string; readonly scopes: readonly string[] | null }
  | { readonly kind: 'remove'; readonly id: string };

const send = (change: MemberChange) => {
  switch (change.kind) {
    case 'role':
      return directApi.team.setRole(change.id, change.role);
    case 'scopes':
      return directApi.team.setScopes(change.id, change.scopes);
    case 'remove':
      return directApi.team.remove(change.id);
  }
};

/** Role, tab and removal changes: a failure changes nothing and says nothing. */
export function useMemberChange() {
  const reload = useReload();
  return useMutation({
    mutationFn: send,
    onSuccess: () => reload(),
    onError: () => undefined,
  });
}
