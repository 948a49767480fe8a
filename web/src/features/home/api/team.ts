import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';

export async function fetchTeam(): Promise<unknown[]> {
  const answer = await api.helpers.list<unknown>();
  return Array.isArray(answer) ? answer : [];
}

export const teamQuery = () => queryOptions({ queryKey: ['helpers'], queryFn: fetchTeam });

export const useTeam = () => useQuery(teamQuery());
