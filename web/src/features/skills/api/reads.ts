// The skills view's reads.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { useConnections, useIntegrationCatalogue } from '../../../lib/cloud/integrations';
import { skillPacksQuery, type SkillPack } from '../../../lib/cloud/skill-packs';
import { FRESH_MS, skillsKeys } from './keys';
import { listOf, toCustomIntegration, toLink, toSkill, toSkillDocument } from './records';

const checkedList = <T>(answer: unknown, read: (value: unknown) => T | null): T[] => {
  if (!Array.isArray(answer)) throw new Error('The cloud answered no list.');
  return listOf(answer, read);
};

const skillsOf = (packs: readonly SkillPack[]) => listOf(packs, toSkill);

export const packQuery = (id: string) =>
  queryOptions({
    queryKey: skillsKeys.pack(id),
    queryFn: async () => {
      const skill = toSkill(await api.skillPacks.get(id));
      if (!skill) throw new Error('The cloud answered no skill.');
      return skill;
    },
    staleTime: FRESH_MS.pack,
  });

export const docsQuery = (id: string) =>
  queryOptions({
    queryKey: skillsKeys.docs(id),
    queryFn: async () => checkedList(await api.skillPacks.listDocuments(id), toSkillDocument),
    staleTime: FRESH_MS.pack,
  });

export const linksQuery = (id: string) =>
  queryOptions({
    queryKey: skillsKeys.links(id),
    queryFn: async () => checkedList(await api.skillPacks.listIntegrations(id), toLink),
    staleTime: FRESH_MS.pack,
  });

export const customsQuery = () =>
  queryOptions({
    queryKey: skillsKeys.customs,
    queryFn: async () => checkedList(await api.customIntegrations.list(), toCustomIntegration),
    staleTime: FRESH_MS.integrations,
  });

export const usePacks = () => useQuery({ ...skillPacksQuery, select: skillsOf });
export const usePack = (id: string) => useQuery(packQuery(id));
export const useDocs = (id: string) => useQuery(docsQuery(id));
export const useLinks = (id: string) => useQuery(linksQuery(id));
export const useConnected = () => useConnections({ staleTime: FRESH_MS.integrations });
export const useCustoms = () => useQuery(customsQuery());
export const useCatalog = () => useIntegrationCatalogue({ staleTime: FRESH_MS.catalog });
