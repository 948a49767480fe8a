// Whether companions act on their own (`tier2_auto`) or ask first.
import { queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import {
  storedToolApprovalConfigQuery,
  updateToolApprovalTier,
  type StoredToolApprovalConfig,
} from '../../../lib/cloud/tool-approval-config';
import { useNotificationStore } from '../../../stores/notification-store';
import { approvalKeys } from './keys';

export const CONFIG_STALE_MS = 60_000;
export const SWITCH_FAILED = "Couldn't switch the actions mode. It's unchanged — try again.";

export interface ToolApprovalConfig {
  readonly tier2_auto: boolean;
}

// The switch's own default: companions ask first until the cloud says otherwise.
const actionsView = (stored: StoredToolApprovalConfig): ToolApprovalConfig => ({
  tier2_auto: stored.tier2_auto === true,
});

export const toolApprovalConfigQuery = () =>
  queryOptions({ ...storedToolApprovalConfigQuery(), staleTime: CONFIG_STALE_MS, select: actionsView });

export const useToolApprovalConfig = () => useQuery(toolApprovalConfigQuery());

export function useSetActionsMode(now: () => number = Date.now) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (auto: boolean) => updateToolApprovalTier('tier2_auto', auto),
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
