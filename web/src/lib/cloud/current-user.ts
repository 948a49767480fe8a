// Who is signed in, for every view: the profile query of the signed-in
// account, whose first value is the user kept at sign-in. A view shows the
// kept record at once and the cloud's answer once it comes.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { useAuthStore, type CloudUser } from '../../stores/auth-store';
import { api } from './api';

/** The prefix of every current-user key, for refreshing it. */
export const currentUserKey = ['user', 'profile'] as const;

/** The cloud's profile; the kept record when the answer holds no user. */
export async function fetchCurrentUser(kept: CloudUser | null): Promise<CloudUser | null> {
  const answer = await api.user.getProfile<{ user?: CloudUser }>();
  return answer?.user ?? kept;
}

// Keyed by the account too, so one account's answer can never be another's first value.
export const currentUserQuery = (kept: CloudUser | null) =>
  queryOptions({
    queryKey: [...currentUserKey, kept?.id ?? null],
    queryFn: () => fetchCurrentUser(kept),
    initialData: kept ?? undefined,
    // The kept record is only a first value: the cloud is asked at once.
    initialDataUpdatedAt: 0,
  });

export interface CurrentUserOptions {
  /** False: read what is known without asking the cloud (the guards, which run on every page). */
  readonly ask?: boolean;
}

/** The signed-in user, or null when nobody is signed in. */
export function useCurrentUser({ ask = true }: CurrentUserOptions = {}): CloudUser | null {
  const kept = useAuthStore((state) => state.user);
  const signedIn = useAuthStore((state) => state.isAuthenticated);
  const query = useQuery({ ...currentUserQuery(kept), enabled: signedIn && ask });
  return signedIn ? (query.data ?? null) : null;
}

/** The signed-in user, and whether the cloud has answered since the page loaded (else it is the kept record). */
export function useCurrentUserState(): { user: CloudUser | null; fresh: boolean } {
  const kept = useAuthStore((state) => state.user);
  const signedIn = useAuthStore((state) => state.isAuthenticated);
  const query = useQuery({ ...currentUserQuery(kept), enabled: signedIn });
  return { user: signedIn ? (query.data ?? null) : null, fresh: signedIn && query.dataUpdatedAt > 0 };
}
