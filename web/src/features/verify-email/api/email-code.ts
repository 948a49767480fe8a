// The e-mail confirmation calls of a signed-in user whose address is not confirmed yet.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { directApi } from '../../../lib/cloud/api';
import { currentUserQuery } from '../../../lib/cloud/current-user';
import { useAuthStore } from '../../../stores/auth-store';

export const confirmEmailCode = (code: string) => directApi.emailVerification.confirm(code);
export const resendEmailCode = () => directApi.emailVerification.resend();

/** A taken code: the kept user, and what every view reads of it, says the address is confirmed. */
export function useConfirmEmailCode() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: confirmEmailCode,
    onSuccess: () => {
      const { user, setUser } = useAuthStore.getState();
      if (!user) return;
      const confirmed = { ...user, email_verified: true };
      setUser(confirmed);
      queryClient.setQueryData(currentUserQuery(confirmed).queryKey, confirmed);
    },
    // Failures are shown on the gate, so the shared failure notice stays out of these.
    onError: () => {},
  });
}

export const useResendEmailCode = () => useMutation({ mutationFn: resendEmailCode, onError: () => {} });
