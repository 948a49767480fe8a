import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { homeKeys } from './keys';

export async function fetchTeam(): Promise<unknown[]> {
  const answer = await api.helpers.list<unknown>();
  return Array.isArray(answer) ? answer : [];
}

export const teamQuery = () => queryOptions({ queryKey: homeKeys.team, queryFn: fetchTeam });

export const useTeam = () => useQuery(teamQuery());
