import { useState, type FormEvent } from 'react';
import { useNavigate } from 'react-router';
import type { LoginAnswer } from '../../../lib/cloud/api';
import { useAuthStore, type CloudUser } from '../../../stores/auth-store';
import type { Credentials } from '../api/login';
import { usePasswordResetRequest } from '../api/password';
import { nextStep, type SignInFailure } from './sign-in-rules';

export interface PasswordSignInOptions {
  /** Sends the credentials (the app's sign-in or a workspace's). */
  readonly send: (credentials: Credentials) => Promise<LoginAnswer>;
  /** Where a signed-in session goes. */
  readonly landing: (user: CloudUser) => string;
  readonly failureOf: (error: unknown) => SignInFailure;
  /** A problem with the fields themselves, found before anything is sent. */
  readonly check?: (email: string, password: string) => string | null;
  readonly onFailure?: (error: unknown) => void;
}

/**
 * The email and password form of the sign-in pages: one request per press, a
 * second factor or a session from the answer, the failure in words (with the
 * reset e-mail for an account that has no password yet).
 */
export function usePasswordSignIn({ send, landing, failureOf, check, onFailure }: PasswordSignInOptions) {
  const navigate = useNavigate();
  const login = useAuthStore((state) => state.login);
  const sendReset = usePasswordResetRequest();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [problem, setProblem] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    // One press, one request.
    if (busy) return;
    setProblem(null);
    const missing = check?.(email, password) ?? null;
    if (missing) {
      setProblem(missing);
      return;
    }
    setBusy(true);
    try {
      const step = nextStep(await send({ email, password }));
      if (step.kind === 'mfa') {
        void navigate(step.path, { state: { mfaToken: step.mfaToken } });
      } else if (step.kind === 'session') {
        login(step.jwt, step.refreshToken, step.user);
        void navigate(landing(step.user), { replace: true });
      }
    } catch (error) {
      onFailure?.(error);
      const failure = failureOf(error);
      if (failure.sendReset) sendReset.mutate(email);
      setProblem(failure.message);
    } finally {
      setBusy(false);
    }
  };

  return { email, setEmail, password, setPassword, problem, busy, submit };
}
