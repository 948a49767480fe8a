// Which tiers of tool actions companions run without asking: one cache entry
// for every view that reads it. It keeps the booleans as the cloud sent them
// (a key the cloud left out stays out), so each reader applies its own defaults
// and no reader's defaults ever overwrite another's.
import { queryOptions } from '@tanstack/react-query';
import { api } from './api';

export const toolApprovalKeys = { config: ['tool-approval-config'] } as const;

export const TIER_KEYS = ['tier1_auto', 'tier2_auto', 'tier3_auto'] as const;
export type TierKey = (typeof TIER_KEYS)[number];

/** The tiers and the approval time-out the cloud answered; a missing key is one it did not send. */
export type StoredToolApprovalConfig = Partial<Record<TierKey, boolean>> & { timeout_seconds?: number };

export async function fetchStoredToolApprovalConfig(): Promise<StoredToolApprovalConfig> {
  const answer = await api.user.getToolApprovalConfig<unknown>();
  const stored: StoredToolApprovalConfig = {};
  if (answer === null || typeof answer !== 'object') return stored;
  const fields = answer as Record<string, unknown>;
  for (const key of TIER_KEYS) {
    const value = fields[key];
    if (typeof value === 'boolean') stored[key] = value;
  }
  if (typeof fields.timeout_seconds === 'number') stored.timeout_seconds = fields.timeout_seconds;
  return stored;
}

/** The shared entry; readers add their freshness and pick their view of it with `select`. */
export const storedToolApprovalConfigQuery = () =>
  queryOptions({ queryKey: toolApprovalKeys.config, queryFn: fetchStoredToolApprovalConfig });

/** Sets one tier. */
export const updateToolApprovalTier = (key: TierKey, value: boolean) =>
  api.user.updateToolApprovalConfig({ [key]: value });

/** How long a waiting approval holds before the companion moves on. */
export const updateApprovalTimeout = (seconds: number) =>
  api.user.updateToolApprovalConfig({ timeout_seconds: seconds });
