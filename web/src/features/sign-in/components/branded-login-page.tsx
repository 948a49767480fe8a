import { useEffect } from 'react';
import { Link, Navigate, useNavigate, useParams } from 'react-router';
import { FullScreenSpinner } from '../../../components/full-screen-spinner';
import { fonts } from '../../../lib/kit';
import { useBranding } from '../api/branding';
import { useWorkspaceSignIn } from '../api/login';
import { brandedLanding, brandedSignInFailure } from '../hooks/sign-in-rules';
import { usePasswordSignIn } from '../hooks/use-password-sign-in';
import { AuthColumn, ErrorText, linkStyle, orangeGlow, OutlinedButton, PlainField } from './auth-look';

/** A business workspace's own sign-in page. */
export function BrandedLoginPage() {
  const { slug = '' } = useParams();
  if (slug === '') return <Navigate to="/login" replace />;
  return <BrandedLogin slug={slug} />;
}

function BrandedLogin({ slug }: { readonly slug: string }) {
  const navigate = useNavigate();
  const branding = useBranding(slug);
  const signIn = useWorkspaceSignIn();
  const { email, setEmail, password, setPassword, problem, busy, submit } = usePasswordSignIn({
    send: signIn.mutateAsync,
    landing: () => brandedLanding(slug, window.innerWidth),
    failureOf: brandedSignInFailure,
  });

  const failed = branding.isError;
  useEffect(() => {
    if (failed) void navigate('/login', { replace: true });
  }, [failed, navigate]);

  if (!branding.data) return <FullScreenSpinner />;
  const { org_name: name, logo_url: logo, powered_by: poweredBy } = branding.data;

  return (
    <AuthColumn>
      <div className="flex flex-col items-center gap-2">
        {logo ? (
          <img src={logo} alt={name} style={{ height: 64 }} />
        ) : (
          <h1 className="text-[22px] font-bold uppercase" style={{ color: '#FF6D00', textShadow: orangeGlow }}>
            {name}
          </h1>
        )}
        {poweredBy && (
          <p style={{ fontFamily: fonts.mono, fontSize: 10, color: 'rgba(255,255,255,0.3)' }}>
            Powered by OLVY OS<sup>™</sup>
          </p>
        )}
      </div>
      <form className="mt-8 flex flex-col gap-3" aria-label="Sign in" noValidate onSubmit={submit}>
        <PlainField
          label="Email"
          type="email"
          name="email"
          autoComplete="username"
          placeholder="Email"
          value={email}
          onChange={(event) => setEmail(event.target.value)}
        />
        <PlainField
          label="Password"
          type="password"
          name="password"
          autoComplete="current-password"
          placeholder="Password"
          value={password}
          onChange={(event) => setPassword(event.target.value)}
        />
        <ErrorText message={problem} />
        <OutlinedButton type="submit" disabled={busy}>
          {busy ? 'Signing in...' : 'Sign In'}
        </OutlinedButton>
      </form>
      <Link to="/forgot-password" className="mt-5 text-center text-sm hover:underline" style={linkStyle}>
        Forgot password?
      </Link>
    </AuthColumn>
  );
}
