import { Eye, EyeOff } from 'lucide-react';
import { lazy, Suspense, useState } from 'react';
import { Link } from 'react-router';
import { GlyphButton, PaneField } from '../../../components/ui';
import { StaticSeaBackdrop } from '../../../components/world/static-sea-backdrop';
import { palette } from '../../../lib/kit';
import { useWebGLUsable } from '../../../lib/page/webgl';
import { accountCreationUrl } from '../../../lib/page/public-site';
import { openExternalUrl } from '../../../lib/safe-links';
import { useSignIn } from '../api/login';
import { credentialProblem, landingFor, signInFailure } from '../hooks/sign-in-rules';
import { usePasswordSignIn } from '../hooks/use-password-sign-in';
import { AlertLine, AuthColumn, linkStyle, OlvyHeading, SubLine } from './auth-look';

// The sea's 3D code is large; the form never waits for it, and nothing shows in its place meanwhile.
const FlowWaveBackdrop = lazy(() =>
  import('../../../components/world/flow-wave-backdrop').then((module) => ({ default: module.FlowWaveBackdrop })),
);

function Sea() {
  const usable = useWebGLUsable();
  if (!usable) return <StaticSeaBackdrop depth="far" />;
  return (
    <Suspense fallback={null}>
      <FlowWaveBackdrop depth="far" />
    </Suspense>
  );
}

/** The desktop app's sign-in page. */
export function LoginPage() {
  const signIn = useSignIn();
  const { email, setEmail, password, setPassword, problem, busy, submit } = usePasswordSignIn({
    send: signIn.mutateAsync,
    landing: landingFor,
    failureOf: signInFailure,
    check: credentialProblem,
    onFailure: (error) => console.error('[login] Full error:', error),
  });
  const [shown, setShown] = useState(false);
  const signUpAt = accountCreationUrl();

  const Eyes = shown ? EyeOff : Eye;
  return (
    <div className="relative h-full bg-black">
      <Sea />
      <div className="relative h-full">
        <AuthColumn black={false}>
          <OlvyHeading />
          <SubLine>Sign in to your world</SubLine>
          <form className="login-layer mt-8 flex flex-col gap-3" aria-label="Sign in" noValidate onSubmit={submit}>
            <PaneField
              label="Email"
              type="email"
              name="email"
              autoComplete="username"
              placeholder="you@example.com"
              value={email}
              onChange={(event) => setEmail(event.target.value)}
            />
            <PaneField
              label="Password"
              type={shown ? 'text' : 'password'}
              name="password"
              autoComplete="current-password"
              placeholder="Password"
              value={password}
              onChange={(event) => setPassword(event.target.value)}
              end={
                <button
                  type="button"
                  tabIndex={-1}
                  aria-label={shown ? 'Hide password' : 'Show password'}
                  className="flex cursor-pointer items-center"
                  style={{ color: 'rgba(255,255,255,0.45)' }}
                  onClick={() => setShown((value) => !value)}
                >
                  <Eyes size={16} aria-hidden="true" />
                </button>
              }
            />
            <AlertLine message={problem} />
            <div className="mt-5">
              <GlyphButton type="submit" busy={busy} disabled={busy}>
                {busy ? 'Signing in…' : 'Sign-In'}
              </GlyphButton>
            </div>
          </form>
          <div className="mt-6 flex flex-col items-center gap-3 text-sm">
            <Link to="/forgot-password" className="hover:underline" style={linkStyle}>
              Forgot password?
            </Link>
            <button
              type="button"
              className="cursor-pointer"
              style={linkStyle}
              onClick={() => void openExternalUrl(signUpAt).catch(() => {})}
            >
              Don&apos;t have an account? <span style={{ color: palette.accent }}>Create one</span>
            </button>
          </div>
        </AuthColumn>
      </div>
    </div>
  );
}
