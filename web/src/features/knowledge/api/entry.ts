// One entry, as the entry view shows it.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { knowledgeKeys } from './keys';
import { toEntry } from './records';

export const fetchEntry = async (id: string) => toEntry(await api.knowledge.get(id));

export const entryQuery = (id: string) =>
  queryOptions({ queryKey: knowledgeKeys.entry(id), queryFn: () => fetchEntry(id), staleTime: 0, retry: false });

export const useEntry = (id: string) => useQuery(entryQuery(id));
