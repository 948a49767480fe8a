import { InterimPage } from '../../../components/interim-page';
import { Button } from '../../../components/ui';
import { useCurrentUser } from '../../../lib/cloud/current-user';
import { useAuthStore } from '../../../stores/auth-store';

/** Shown in place of every signed-in page until the user's e-mail address is confirmed. */
export function VerifyEmailGate() {
  const email = useCurrentUser({ ask: false })?.email;
  const logout = useAuthStore((state) => state.logout);
  return (
    <InterimPage title="Confirm your e-mail address">
      <p>
        We sent a confirmation code to {email ?? 'your e-mail address'}. Entering it here is not available in this build
        yet.
      </p>
      <Button variant="secondary" className="self-start" onClick={() => void logout()}>
        Sign out
      </Button>
    </InterimPage>
  );
}
