// The cloud calls of the first-run setup.
import { useQueryClient } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { ApiError } from '../../../lib/cloud/api-error';
import { currentUserKey } from '../../../lib/cloud/current-user';
import { HELPERS_KEY } from '../../../lib/cloud/helpers';
import { useAuthStore, type CloudUser } from '../../../stores/auth-store';
import { interestsBody, type AreaGoal } from '../hooks/interests';

export const submitInterests = (interests: readonly string[], goals: readonly AreaGoal[]) =>
  api.onboarding.submitInterests(interestsBody(interests, goals));

/** Activates the team, reads it back, and has the companion list read again. */
export function useActivateTeam() {
  const queryClient = useQueryClient();
  return async () => {
    await api.onboarding.activateTeam({ helper_names: [] });
    await api.helpers.list();
    await queryClient.invalidateQueries({ queryKey: HELPERS_KEY });
  };
}

/** Marks the signed-in user onboarded, in the kept record and in the profile query the shell reads. */
export function useMarkOnboarded() {
  const queryClient = useQueryClient();
  return () => {
    const { user, setUser } = useAuthStore.getState();
    if (user && user.onboarding_complete !== true) setUser({ ...user, onboarding_complete: true });
    queryClient.setQueriesData<CloudUser | null>({ queryKey: currentUserKey }, (old) =>
      old ? { ...old, onboarding_complete: true } : old,
    );
  };
}

export const triggerFirstMessage = () => api.onboarding.triggerFirstMessage({ brief: 'world' });

/** The cloud's own reason for refusing the goals, else the plain sentence. */
export const submitFailureText = (error: unknown) =>
  error instanceof ApiError && error.detail ? error.detail : "Couldn't save that just now.";
