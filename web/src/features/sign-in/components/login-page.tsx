import { lazy, Suspense, useState, type FormEvent } from 'react';
import { useNavigate } from 'react-router';
import { glassPanel, InterimPage } from '../../../components/interim-page';
import { Field, GlyphButton } from '../../../components/ui';
import { palette } from '../../../lib/kit';
import { userMessage } from '../../../lib/cloud/api-error';
import { useAuthStore } from '../../../stores/auth-store';
import { useSignIn } from '../api/login';

// The sea's 3D code is large; the form never waits for it, and nothing shows in its place meanwhile.
const FlowWaveBackdrop = lazy(() =>
  import('../../../components/world/flow-wave-backdrop').then((module) => ({ default: module.FlowWaveBackdrop })),
);

const SECOND_STEP = 'This account signs in with a second step, which this build does not offer yet.';

/** The plain password sign-in form. */
export function LoginPage() {
  const navigate = useNavigate();
  const login = useAuthStore((state) => state.login);
  const signIn = useSignIn();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [problem, setProblem] = useState<string | null>(null);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    setProblem(null);
    signIn.mutate(
      { email, password },
      {
        onSuccess: (result) => {
          if (result.kind === 'second-step') {
            setProblem(SECOND_STEP);
            return;
          }
          login(result.jwt, result.refreshToken, result.user);
          void navigate('/', { replace: true });
        },
        onError: (error) => setProblem(userMessage(error)),
      },
    );
  };

  return (
    <div className="relative h-full">
      <Suspense fallback={null}>
        <FlowWaveBackdrop depth="far" />
      </Suspense>
      <div className="relative h-full">
        <InterimPage title="Sign in to Olvy OS">
          <form className="login-layer flex flex-col gap-4" style={glassPanel} aria-label="Sign in" onSubmit={submit}>
            <Field
              label="Email"
              type="email"
              name="email"
              autoComplete="username"
              required
              value={email}
              onChange={(event) => setEmail(event.target.value)}
            />
            <Field
              label="Password"
              type="password"
              name="password"
              autoComplete="current-password"
              required
              value={password}
              onChange={(event) => setPassword(event.target.value)}
            />
            {problem && (
              <p role="alert" className="text-sm" style={{ color: palette.red }}>
                {problem}
              </p>
            )}
            {/* Held while the request runs, so one press sends one sign-in. */}
            <GlyphButton type="submit" busy={signIn.isPending} disabled={signIn.isPending}>
              {signIn.isPending ? 'Signing in…' : 'Sign in'}
            </GlyphButton>
          </form>
        </InterimPage>
      </div>
    </div>
  );
}
