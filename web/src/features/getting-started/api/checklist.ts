// The getting-started checklist as the cloud keeps it: read fresh for 30 s,
// and every change's answer taken as the whole record.
import { queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { directApi } from '../../../lib/cloud/api';
import type { ChecklistRecord } from '../hooks/checklist-rules';

export const checklistKey = ['onboarding', 'checklist'] as const;
export const CHECKLIST_FRESH_MS = 30_000;

export const checklistQuery = () =>
  queryOptions({
    queryKey: checklistKey,
    queryFn: async () => (await directApi.onboardingChecklist.get()) as ChecklistRecord,
    staleTime: CHECKLIST_FRESH_MS,
  });

export const useChecklist = (enabled: boolean) => useQuery({ ...checklistQuery(), enabled });

type Change =
  | { readonly kind: 'complete'; readonly itemId: string }
  | { readonly kind: 'collapse'; readonly collapsed: boolean }
  | { readonly kind: 'dismiss' }
  | { readonly kind: 'reset' };

function send(change: Change): Promise<unknown> {
  const calls = directApi.onboardingChecklist;
  switch (change.kind) {
    case 'complete':
      return calls.complete(change.itemId);
    case 'collapse':
      return calls.collapse(change.collapsed);
    case 'dismiss':
      return calls.dismiss();
    case 'reset':
      return calls.reset();
  }
}

/** One change of the checklist; its answer replaces the cached record. */
export function useChecklistChange() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: send,
    onSuccess: (answer) => {
      if (answer && typeof answer === 'object') queryClient.setQueryData(checklistKey, answer as ChecklistRecord);
    },
  });
}
