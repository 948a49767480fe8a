// The three tiers of tool actions companions may run without asking, over the
// shared cache entry; the tools view's own defaults apply to a key the cloud left out.
import { queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import {
  storedToolApprovalConfigQuery,
  toolApprovalKeys,
  updateToolApprovalTier,
  type StoredToolApprovalConfig,
  type TierKey,
} from '../../../lib/cloud/tool-approval-config';

export type { TierKey };
export type ToolPermissions = Readonly<Record<TierKey, boolean>>;

export const PERMISSION_DEFAULTS: ToolPermissions = { tier1_auto: true, tier2_auto: true, tier3_auto: false };

const withDefaults = (stored: StoredToolApprovalConfig): ToolPermissions => ({ ...PERMISSION_DEFAULTS, ...stored });

export const toolPermissionsQuery = () =>
  queryOptions({ ...storedToolApprovalConfigQuery(), staleTime: 30_000, select: withDefaults });

export const useToolPermissions = () => useQuery(toolPermissionsQuery());

export function useSetToolPermission() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ key, value }: { key: TierKey; value: boolean }) => updateToolApprovalTier(key, value),
    onSuccess: () => client.invalidateQueries({ queryKey: toolApprovalKeys.config }),
    meta: { action: 'change that permission' },
  });
}
