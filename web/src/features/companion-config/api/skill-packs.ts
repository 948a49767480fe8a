// The skill packs and this member's assignment to them.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { skillPacksKey, skillPacksQuery } from '../../../lib/cloud/skill-packs';

export const useSkillPacks = () => useQuery(skillPacksQuery);

export const useRefetchSkillPacks = () => {
  const client = useQueryClient();
  return () => client.invalidateQueries({ queryKey: skillPacksKey });
};

export const assignPack = (packId: string, helperId: string) => api.skillPacks.assign(packId, helperId);
export const unassignPack = (packId: string, helperId: string) => api.skillPacks.unassign(packId, helperId);
export const createPack = (pack: Record<string, unknown>) => api.skillPacks.create<{ id?: unknown }>(pack);
