import { useEffect, type ReactNode } from 'react';
import { Navigate } from 'react-router';
import { FullScreenSpinner } from '../components/full-screen-spinner';
import { VerifyEmailGate } from '../features/verify-email/components/verify-email-gate';
import { isDesktopShell } from '../lib/native/native-call';
import { leaveForPublicSite, publicSiteUrl } from '../lib/page/public-site';
import { useCurrentUser } from '../lib/cloud/current-user';
import { useAuthStore } from '../stores/auth-store';

/** Sends a browser that is not signed in to the public web site. */
function LeaveForPublicSite({ url }: { readonly url: string }) {
  useEffect(() => leaveForPublicSite(url), [url]);
  return <FullScreenSpinner />;
}

/** Where a page goes when nobody is signed in: the sign-in page, or the public web site in a browser. */
export function SignedOut() {
  const site = isDesktopShell() ? null : publicSiteUrl();
  return site ? <LeaveForPublicSite url={site} /> : <Navigate to="/login" replace />;
}

/** The guard of every signed-in page. */
export function RequireAuth({
  children,
  requireOnboarding = false,
}: {
  readonly children?: ReactNode;
  readonly requireOnboarding?: boolean;
}) {
  const isLoading = useAuthStore((state) => state.isLoading);
  const isAuthenticated = useAuthStore((state) => state.isAuthenticated);
  const emailVerified = useCurrentUser({ ask: false })?.email_verified;
  if (isLoading) return <FullScreenSpinner />;
  if (!isAuthenticated) return <SignedOut />;
  // Only an explicit false holds the user back; a record without the field counts as confirmed.
  if (emailVerified === false) return <VerifyEmailGate />;
  if (requireOnboarding) return <Navigate to="/" replace />;
  return <>{children}</>;
}
