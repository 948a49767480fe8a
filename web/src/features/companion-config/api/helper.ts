// One member's record and the one change operation the dialog makes to it;
// every saved change refreshes the team and the member's own record.
import { queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { HELPERS_KEY, type Helper } from '../../../lib/cloud/helpers';

export const helperKey = (id: string) => ['helper', id] as const;

export const helperQuery = (id: string) =>
  queryOptions({
    queryKey: helperKey(id),
    queryFn: () => api.helpers.get<Helper>(id),
    staleTime: 10_000,
  });

export const useHelper = (id: string) => useQuery(helperQuery(id));

export type HelperChange =
  | { readonly name: string }
  | { readonly color: string }
  | { readonly persona: string }
  | { readonly voice_id: string | null };

export async function updateHelper(id: string, change: HelperChange): Promise<Helper> {
  return api.helpers.update<Helper>(id, change);
}

/** Refreshes the queries a member change shows in. */
export function useRefreshHelper(id: string) {
  const client = useQueryClient();
  return () =>
    Promise.all([
      client.invalidateQueries({ queryKey: HELPERS_KEY }),
      client.invalidateQueries({ queryKey: helperKey(id) }),
    ]);
}

/** A change whose failure its caller reports (or, for colours, ignores). */
export function useUpdateHelper(id: string) {
  const refresh = useRefreshHelper(id);
  return useMutation({
    mutationFn: (change: HelperChange) => updateHelper(id, change),
    onSuccess: () => void refresh(),
    onError: () => {},
  });
}
