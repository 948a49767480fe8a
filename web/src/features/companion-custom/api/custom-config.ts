// One companion's own settings and the one change operation that writes them:
// the answer replaces the cached record; a failure leaves it and raises the
// interface-wide notice.
import { queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';

export const MODEL_PRESETS = ['system', 'fast', 'balanced', 'deep'] as const;
export type ModelPreset = (typeof MODEL_PRESETS)[number];
export const MAX_RULES = 20;
export const MAX_RULE_LENGTH = 280;

export interface CustomConfig {
  readonly model_preset: ModelPreset;
  readonly rules: readonly string[];
  readonly integrations: { readonly mode: 'all' | 'selected'; readonly enabled: readonly string[] };
  readonly governance: { readonly always_ask: boolean; readonly daily_task_budget_credits: number | null };
}

export type CustomConfigChange = Partial<CustomConfig>;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const texts = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : [];

/** The stored record with every absent or malformed field at its default. */
export function readCustomConfig(answer: unknown): CustomConfig {
  const record = isRecord(answer) ? answer : {};
  const preset = MODEL_PRESETS.find((p) => p === record.model_preset) ?? 'system';
  const integrations = isRecord(record.integrations) ? record.integrations : {};
  const governance = isRecord(record.governance) ? record.governance : {};
  const budget = governance.daily_task_budget_credits;
  return {
    model_preset: preset,
    rules: texts(record.rules),
    integrations: { mode: integrations.mode === 'selected' ? 'selected' : 'all', enabled: texts(integrations.enabled) },
    governance: {
      always_ask: governance.always_ask === true,
      daily_task_budget_credits: typeof budget === 'number' && Number.isInteger(budget) && budget > 0 ? budget : null,
    },
  };
}

export const customConfigKey = (id: string) => ['custom-config', id] as const;

export const customConfigQuery = (id: string) =>
  queryOptions({
    queryKey: customConfigKey(id),
    queryFn: async () => readCustomConfig(await api.helpers.getCustomConfig<unknown>(id)),
    staleTime: 30_000,
  });

export const useCustomConfig = (id: string) => useQuery(customConfigQuery(id));

export function useUpdateCustomConfig(id: string) {
  const client = useQueryClient();
  return useMutation({
    meta: { action: 'save the companion settings' },
    mutationFn: async (change: CustomConfigChange) =>
      readCustomConfig(await api.helpers.updateCustomConfig<unknown>(id, change)),
    onSuccess: (saved) => client.setQueryData(customConfigKey(id), saved),
  });
}
