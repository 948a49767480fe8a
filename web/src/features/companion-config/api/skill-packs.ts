// The skill packs and this member's assignment to them.
import { queryOptions, useQuery, useQueryClient } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';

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

export const SKILL_PACKS_KEY = ['skill-packs'] as const;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** The packs of a list answer (a list, or {skill_packs}). */
export function packsFrom(answer: unknown): SkillPack[] {
  const list = Array.isArray(answer) ? answer : isRecord(answer) ? answer.skill_packs : null;
  return Array.isArray(list) ? (list.filter((p) => isRecord(p) && typeof p.id === 'string') as SkillPack[]) : [];
}

export const skillPacksQuery = () =>
  queryOptions({
    queryKey: SKILL_PACKS_KEY,
    queryFn: async () => packsFrom(await api.skillPacks.list<unknown>()),
    staleTime: 10_000,
  });

export const useSkillPacks = () => useQuery(skillPacksQuery());

export const useRefetchSkillPacks = () => {
  const client = useQueryClient();
  return () => client.invalidateQueries({ queryKey: SKILL_PACKS_KEY });
};

export const assignPack = (packId: string, helperId: string) => api.skillPacks.assign(packId, helperId);
export const unassignPack = (packId: string, helperId: string) => api.skillPacks.unassign(packId, helperId);
export const createPack = (pack: Record<string, unknown>) => api.skillPacks.create<{ id?: unknown }>(pack);
