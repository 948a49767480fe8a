// The account's scripts and every change to them.
import { queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import type { CustomFunction } from '../hooks/tool-cards';
import type { ScriptLanguage } from '../hooks/script-rules';
import { toolsKeys } from './keys';

export async function fetchCustomFunctions(): Promise<CustomFunction[]> {
  const answer = await api.customFunctions.list<unknown>();
  const items = Array.isArray(answer)
    ? answer
    : Array.isArray((answer as { functions?: unknown } | null)?.functions)
      ? (answer as { functions: unknown[] }).functions
      : [];
  return items.filter(
    (item): item is CustomFunction =>
      item !== null && typeof item === 'object' && typeof (item as { id?: unknown }).id === 'string',
  );
}

export const customFunctionsQuery = () =>
  queryOptions({ queryKey: toolsKeys.functions, queryFn: fetchCustomFunctions, staleTime: 15_000 });

export const useCustomFunctions = () => useQuery(customFunctionsQuery());

/** What the script editor hands over. */
export interface ScriptFields {
  readonly name: string;
  readonly description: string;
  readonly code: string;
  readonly lang: ScriptLanguage;
}

function useRefreshing<V>(action: string, call: (variables: V) => Promise<unknown>) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: call,
    onSuccess: () => client.invalidateQueries({ queryKey: toolsKeys.functions }),
    meta: { action },
  });
}

export const useCreateScript = () =>
  useRefreshing('create the script', (fields: ScriptFields) =>
    api.customFunctions.create({
      name: fields.name,
      description: fields.description,
      function_type: 'code',
      code_source: fields.code,
      language: fields.lang,
    }),
  );

export const useUpdateScript = () =>
  useRefreshing('save the script', ({ id, fields }: { id: string; fields: ScriptFields }) =>
    api.customFunctions.update(id, {
      name: fields.name,
      description: fields.description,
      code_source: fields.code,
      code_language: fields.lang,
    }),
  );

export const useDeleteScript = () => useRefreshing('delete the script', (id: string) => api.customFunctions.remove(id));

/** Pauses an active script and activates any other. */
export const useToggleScript = () =>
  useRefreshing('update the script', ({ id, active }: { id: string; active: boolean }) =>
    active ? api.customFunctions.pause(id) : api.customFunctions.activate(id),
  );
