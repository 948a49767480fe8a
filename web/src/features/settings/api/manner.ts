// How Olvy works with the person: her communication style in the preferences,
// and the cloud reads the abilities panel shows.
import { queryOptions } from '@tanstack/react-query';
import { agentConfigKey, agentConfigQuery as sharedAgentConfig } from '../../../lib/cloud/agent-config';
import { api } from '../../../lib/cloud/api';

export const settingsKeys = {
  preferences: ['user-preferences'],
  agentConfig: agentConfigKey,
  workerCaps: ['worker-caps'],
  notifications: ['user-notifications'],
} as const;

export type StyleKey = 'verbosity' | 'tone' | 'proactivity';
export type CommunicationStyle = Record<StyleKey, string>;

export const BALANCED_STYLE: CommunicationStyle = { verbosity: 'balanced', tone: 'balanced', proactivity: 'balanced' };

export type UserPreferences = Record<string, unknown> & { communication_style?: unknown };

export const preferencesQuery = () =>
  queryOptions({
    queryKey: settingsKeys.preferences,
    queryFn: async () => ((await api.user.getPreferences<UserPreferences | null>()) ?? {}) as UserPreferences,
    staleTime: 10_000,
  });

/** The stored style over "balanced" for every part the cloud left out. */
export function styleOf(preferences: UserPreferences): CommunicationStyle {
  const stored = preferences.communication_style;
  const style = { ...BALANCED_STYLE };
  if (stored === null || typeof stored !== 'object') return style;
  for (const key of Object.keys(style) as StyleKey[]) {
    const value = (stored as Record<string, unknown>)[key];
    if (typeof value === 'string') style[key] = value;
  }
  return style;
}

/** The whole style goes out, so the cloud never keeps half of one. */
export const saveStyle = (style: CommunicationStyle) =>
  api.user.updatePreferences<UserPreferences>({ communication_style: style });

/** Whether a companion answers the phone line (only its presence matters here). */
export const agentConfigQuery = () => queryOptions({ ...sharedAgentConfig, staleTime: 30_000 });

export interface WorkerCaps {
  readonly max_per_job?: unknown;
  readonly job_credit_cap?: unknown;
}

export const workerCapsQuery = () =>
  queryOptions({
    queryKey: settingsKeys.workerCaps,
    queryFn: async () => (await api.workers.caps<WorkerCaps | null>()) ?? {},
    staleTime: 300_000,
    retry: false,
  });
