// The machine pane's changes: the access switch, a companion's access, and the
// application grants. Cloud change failures reload and say so in a notification;
// host failures show on the row that caused them.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { allowApp, revokeAppGrant } from '../api/app-grants';
import { setCompanionAccess } from '../api/companions';
import { MACHINE_ACCESS_CHANGED_EVENT } from '../api/grant-machine-access';
import { machineKeys } from '../api/keys';
import { setMachineAccess } from '../api/machine-access';
import { useNotificationStore } from '../../../stores/notification-store';
import { messageOf } from './use-grant-card';

export const ACCESS_FAILED = "Couldn't change machine access. The switch is unchanged — try again.";
export const COMPANION_FAILED = "Couldn't change that access. It's unchanged — try again.";
export const ALLOW_FAILED = "Couldn't allow that app — is it running?";

function pushFailure(summary: string) {
  const now = Date.now();
  useNotificationStore.getState().push({
    id: `machine-access-error-${now}`,
    type: 'failure',
    agentName: 'System',
    summary,
    timestamp: new Date(now).toISOString(),
  });
}

/** The switch and the companions reload when a card elsewhere granted access. */
export function useMachineAccessChanged(): void {
  const queryClient = useQueryClient();
  useEffect(() => {
    const reload = () => {
      void queryClient.invalidateQueries({ queryKey: machineKeys.access });
      void queryClient.invalidateQueries({ queryKey: machineKeys.companions });
    };
    window.addEventListener(MACHINE_ACCESS_CHANGED_EVENT, reload);
    return () => window.removeEventListener(MACHINE_ACCESS_CHANGED_EVENT, reload);
  }, [queryClient]);
}

export function useSetMachineAccess() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (enabled: boolean) => setMachineAccess(enabled),
    onError: () => pushFailure(ACCESS_FAILED),
    onSettled: () => queryClient.invalidateQueries({ queryKey: machineKeys.access }),
  });
}

export function useSetCompanionAccess() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ id, enabled }: { id: string; enabled: boolean }) => setCompanionAccess(id, enabled),
    onError: () => pushFailure(COMPANION_FAILED),
    onSettled: () => queryClient.invalidateQueries({ queryKey: machineKeys.companions }),
  });
}

/** Revoking one grant; a failure's text is kept for the row it belongs to. */
export function useRevokeApp() {
  const queryClient = useQueryClient();
  const [failed, setFailed] = useState<{ bundleId: string; message: string } | null>(null);
  const mutation = useMutation({
    mutationFn: (bundleId: string) => revokeAppGrant(bundleId),
    onMutate: () => setFailed(null),
    onError: (error, bundleId) => setFailed({ bundleId, message: messageOf(error) }),
    onSettled: () => queryClient.invalidateQueries({ queryKey: machineKeys.grants }),
  });
  return { revoke: mutation.mutate, pending: mutation.isPending, failed };
}

/** Allowing an application by name from the pane's field. */
export function useAllowApp(onAllowed: () => void) {
  const queryClient = useQueryClient();
  const [error, setError] = useState<string | null>(null);
  const mutation = useMutation({
    mutationFn: (app: string) => allowApp(app),
    onMutate: () => setError(null),
    onSuccess: () => {
      onAllowed();
      return queryClient.invalidateQueries({ queryKey: machineKeys.grants });
    },
    onError: (failure) => {
      const text = messageOf(failure).trim();
      setError(text ? text : ALLOW_FAILED);
    },
  });
  return { allow: mutation.mutate, pending: mutation.isPending, error };
}
