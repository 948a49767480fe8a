// The account's skill packs: one reader for their query key, so the skills view
// and the companion settings cache the same answer and each picks what it needs.
import { queryOptions } from '@tanstack/react-query';
import { api } from './api';

export interface SkillPack {
  readonly id: string;
  readonly name?: string;
  readonly slug?: string;
  readonly description?: string | null;
  readonly is_preset?: boolean;
  readonly document_count?: number;
  readonly documents?: readonly unknown[];
  readonly integrations?: readonly unknown[];
  readonly integration_count?: number;
  readonly assignments?: readonly { readonly agent_id?: string; readonly enabled?: boolean }[];
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** The packs of a list answer (a list, or `{skill_packs}`); any other answer is a failed read. */
export function packsFrom(answer: unknown): SkillPack[] {
  const list = Array.isArray(answer) ? answer : isRecord(answer) ? answer.skill_packs : null;
  if (!Array.isArray(list)) throw new Error('The cloud answered no list.');
  return list.filter((pack): pack is SkillPack => isRecord(pack) && typeof pack.id === 'string');
}

export const skillPacksKey = ['skill-packs'] as const;

export const skillPacksQuery = queryOptions({
  queryKey: skillPacksKey,
  queryFn: async () => packsFrom(await api.skillPacks.list<unknown>()),
  staleTime: 10_000,
});
