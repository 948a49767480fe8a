import { useCurrentUser } from '../../../lib/cloud/current-user';
import { useAuthStore } from '../../../stores/auth-store';

/** Shown in place of every signed-in page until the user's e-mail address is confirmed. */
export function VerifyEmailGate() {
  const email = useCurrentUser({ ask: false })?.email;
  const logout = useAuthStore((state) => state.logout);
  return (
    <main className="page">
      <h1>Confirm your e-mail address</h1>
      <p>
        We sent a confirmation code to {email ?? 'your e-mail address'}. Entering it here is not available in this build
        yet.
      </p>
      <button type="button" className="secondary" onClick={() => void logout()}>
        Sign out
      </button>
    </main>
  );
}
