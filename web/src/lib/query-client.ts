// The query cache shared by every view, cleared at every session end, and the
// notice for a failed change that handles its own failure nowhere.
import { MutationCache, QueryClient } from '@tanstack/react-query';
import { useNotificationStore } from '../stores/notification-store';
import { onSessionEnd } from './session-end';

/** A change declares its action text as `meta: { action: "delete the custom integration" }`. */
export function mutationFailureSummary(action: unknown): string {
  return typeof action === 'string' && action !== ''
    ? `Couldn't ${action}. Nothing was changed — try again.`
    : "That change didn't go through. Nothing was changed — try again.";
}

export function createQueryClient(now: () => Date = () => new Date()): QueryClient {
  return new QueryClient({
    defaultOptions: { queries: { staleTime: 5_000 } },
    mutationCache: new MutationCache({
      onError: (_error, _variables, _context, mutation) => {
        if (mutation.options.onError) return;
        const at = now();
        useNotificationStore.getState().push({
          id: `mutation-error-${mutation.mutationId}-${at.getTime()}`,
          type: 'failure',
          agentName: 'System',
          summary: mutationFailureSummary(mutation.meta?.action),
          timestamp: at.toISOString(),
        });
      },
    }),
  });
}

export const queryClient = createQueryClient();

// Nothing the cloud answered one account may be shown to the next.
onSessionEnd(() => queryClient.clear());
