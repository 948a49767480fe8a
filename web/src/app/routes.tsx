import { lazy, Suspense, useEffect, type ComponentType } from 'react';
import { Navigate, Route, Routes } from 'react-router';
import { FullScreenSpinner } from '../components/full-screen-spinner';
import { UpdatePrompt } from '../features/updates/components/update-prompt';
import { useUpdatePrompt } from '../features/updates/hooks/use-update-prompt';
import { useAuthStore } from '../stores/auth-store';
import { isDesktopShell } from '../lib/native/native-call';
import { publicSiteUrl } from '../lib/page/public-site';
import { RequireAuth, SignedOut } from './require-auth';

function lazyPage<M, P extends object = object>(load: () => Promise<M>, pick: (module: M) => ComponentType<P>) {
  return lazy(() => load().then((module) => ({ default: pick(module) })));
}

const LoginPage = lazyPage(
  () => import('../features/sign-in/components/login-page'),
  (m) => m.LoginPage,
);
const BrandedLoginPage = lazyPage(
  () => import('../features/sign-in/components/branded-login-page'),
  (m) => m.BrandedLoginPage,
);
const MfaVerifyPage = lazyPage(
  () => import('../features/sign-in/components/mfa-verify-page'),
  (m) => m.MfaVerifyPage,
);
const MfaSetupPage = lazyPage(
  () => import('../features/sign-in/components/mfa-setup-page'),
  (m) => m.MfaSetupPage,
);
const ForgotPasswordPage = lazyPage(
  () => import('../features/sign-in/components/forgot-password-page'),
  (m) => m.ForgotPasswordPage,
);
const ResetPasswordPage = lazyPage(
  () => import('../features/sign-in/components/reset-password-page'),
  (m) => m.ResetPasswordPage,
);
const MobileShell = lazyPage(
  async () => {
    const [shell, views] = await Promise.all([
      import('../features/mobile/components/mobile-shell'),
      import('./mobile-views'),
    ]);
    return { MobileShell: () => <shell.MobileShell views={views.mobileViews} /> };
  },
  (m) => m.MobileShell,
);
// A detached window's shell and the signed-in main screen load with their
// page: the sign-in page carries neither.
const DetachedShell = lazyPage(
  () => import('./detached-entry'),
  (m) => m.DetachedEntry,
);
const DashboardEntry = lazyPage(
  () => import('./dashboard-entry'),
  (m) => m.DashboardEntry,
);

/**
 * "/login": the sign-in page, or the public web site for a browser; "/login/:slug":
 * a workspace's own sign-in page, in a browser too. A signed-in user goes to "/".
 */
function SignInRoute({ branded = false }: { readonly branded?: boolean }) {
  const isLoading = useAuthStore((state) => state.isLoading);
  const isAuthenticated = useAuthStore((state) => state.isAuthenticated);
  if (!branded && !isDesktopShell() && publicSiteUrl()) return <SignedOut />;
  if (isLoading) return <FullScreenSpinner />;
  if (isAuthenticated) return <Navigate to="/" replace />;
  return branded ? <BrandedLoginPage /> : <LoginPage />;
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
          <Route path="/login/:slug" element={<SignInRoute branded />} />
          <Route path="/mfa/verify" element={<MfaVerifyPage />} />
          <Route path="/mfa/setup" element={<MfaSetupPage />} />
          <Route path="/forgot-password" element={<ForgotPasswordPage />} />
          <Route path="/reset-password/:token" element={<ResetPasswordPage />} />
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
