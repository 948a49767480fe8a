import { lazy, Suspense, useEffect, type ComponentType } from 'react';
import { Navigate, Route, Routes } from 'react-router';
import { FullScreenSpinner } from '../components/full-screen-spinner';
import { UpdatePrompt } from '../features/updates/components/update-prompt';
import { useUpdatePrompt } from '../features/updates/hooks/use-update-prompt';
import { useAuthStore } from '../stores/auth-store';
import { isDesktopShell } from '../lib/native/native-call';
import { publicSiteUrl } from '../lib/page/public-site';
import { DashboardEntry } from './dashboard-entry';
import { RequireAuth, SignedOut } from './require-auth';

function lazyPage<M, P extends object = object>(load: () => Promise<M>, pick: (module: M) => ComponentType<P>) {
  return lazy(() => load().then((module) => ({ default: pick(module) })));
}

const LoginPage = lazyPage(
  () => import('../features/sign-in/components/login-page'),
  (m) => m.LoginPage,
);
const PendingSignInPage = lazyPage(
  () => import('../features/sign-in/components/pending-page'),
  (m) => m.PendingSignInPage,
);
const MobileShell = lazyPage(
  () => import('../features/mobile/components/mobile-shell'),
  (m) => m.MobileShell,
);
// A detached window has toasts of its own.
const DetachedShell = lazyPage(
  () =>
    Promise.all([
      import('../features/detached/components/detached-shell'),
      import('../features/approvals/components/toast-host'),
    ]),
  ([shell, toasts]) =>
    function DetachedWithToasts() {
      return (
        <>
          <shell.DetachedShell />
          <toasts.ToastHost />
        </>
      );
    },
);

const pending = (title: string) => <PendingSignInPage title={title} />;

/** "/login": the sign-in page, or the public web site for a browser; a signed-in user goes to "/". */
function SignInRoute() {
  const isLoading = useAuthStore((state) => state.isLoading);
  const isAuthenticated = useAuthStore((state) => state.isAuthenticated);
  if (!isDesktopShell() && publicSiteUrl()) return <SignedOut />;
  if (isLoading) return <FullScreenSpinner />;
  if (isAuthenticated) return <Navigate to="/" replace />;
  return <LoginPage />;
}

export function AppRoutes() {
  useEffect(() => {
    void useAuthStore.getState().hydrate();
  }, []);
  const update = useUpdatePrompt();

  return (
    <>
      <UpdatePrompt info={update.info} open={update.open} onOpenChange={update.setOpen} />
      <Suspense fallback={<FullScreenSpinner />}>
        <Routes>
          <Route path="/login" element={<SignInRoute />} />
          <Route path="/login/:slug" element={<SignInRoute />} />
          <Route path="/mfa/verify" element={pending('Second-factor check')} />
          <Route path="/mfa/setup" element={pending('Second-factor set-up')} />
          <Route path="/forgot-password" element={pending('Reset your password')} />
          <Route path="/reset-password/:token" element={pending('Choose a new password')} />
          <Route path="/onboarding" element={<RequireAuth requireOnboarding />} />
          <Route
            path="/m/:slug"
            element={
              <RequireAuth>
                <MobileShell />
              </RequireAuth>
            }
          />
          <Route
            path="/detached/:panelType/:panelId"
            element={
              <RequireAuth>
                <DetachedShell />
              </RequireAuth>
            }
          />
          <Route
            path="/"
            element={
              <RequireAuth>
                <DashboardEntry />
              </RequireAuth>
            }
          />
          <Route path="*" element={<Navigate to="/" replace />} />
        </Routes>
      </Suspense>
    </>
  );
}
