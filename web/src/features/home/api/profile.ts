import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import type { CloudUser } from '../../../stores/auth-store';

export async function fetchProfile(): Promise<CloudUser | null> {
  const answer = await api.user.getProfile<{ user?: CloudUser }>();
  return answer?.user ?? null;
}

export const profileQuery = () => queryOptions({ queryKey: ['user', 'profile'], queryFn: fetchProfile });

export const useProfile = () => useQuery(profileQuery());
