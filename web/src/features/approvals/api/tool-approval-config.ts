// Whether companions act on their own (`tier2_auto`) or ask first.
import { queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { useNotificationStore } from '../../../stores/notification-store';
import { approvalKeys } from './keys';

export const CONFIG_STALE_MS = 60_000;
export const SWITCH_FAILED = "Couldn't switch the actions mode. It's unchanged — try again.";

export interface ToolApprovalConfig {
  readonly tier2_auto: boolean;
}

export async function fetchToolApprovalConfig(): Promise<ToolApprovalConfig> {
  const answer = await api.user.getToolApprovalConfig<Record<string, unknown> | null>();
  return { tier2_auto: answer?.tier2_auto === true };
}

export const toolApprovalConfigQuery = () =>
  queryOptions({ queryKey: approvalKeys.config, queryFn: fetchToolApprovalConfig, staleTime: CONFIG_STALE_MS });

export const useToolApprovalConfig = () => useQuery(toolApprovalConfigQuery());

export function useSetActionsMode(now: () => number = Date.now) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (auto: boolean) => api.user.updateToolApprovalConfig({ tier2_auto: auto }),
    onSuccess: () => client.invalidateQueries({ queryKey: approvalKeys.config }),
    onError: () => {
      const at = now();
      useNotificationStore.getState().push({
        id: `autonomy-toggle-error-${at}`,
        type: 'failure',
        agentName: 'System',
        summary: SWITCH_FAILED,
        timestamp: new Date(at).toISOString(),
      });
    },
  });
}
