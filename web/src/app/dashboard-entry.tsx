import { lazy, useEffect, useState } from 'react';
import { Navigate } from 'react-router';
import { businessOrgSlug } from '../lib/cloud/session-token';
import { useCurrentUser } from '../lib/cloud/current-user';
import { useAuthStore } from '../stores/auth-store';
import { useTenantStream } from '../features/chat/hooks/use-tenant-stream';

const HomePage = lazy(() => import('../features/home/components/home-page').then((m) => ({ default: m.HomePage })));

/** Below this width a business workspace gets the compact shell. */
export const MOBILE_MAX_WIDTH = 768;

function useWindowWidth(): number {
  const [width, setWidth] = useState(() => window.innerWidth);
  useEffect(() => {
    const onResize = () => setWidth(window.innerWidth);
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return width;
}

// Until the chat engine holds it, the signed-in page holds the window's stream connection.
function WindowTenantStream() {
  useTenantStream();
  return null;
}

/** The page of "/": the main shell, or the compact shell for a business workspace in a narrow window. */
export function DashboardEntry() {
  const width = useWindowWidth();
  const hasUser = useCurrentUser({ ask: false }) !== null;
  const slug = useAuthStore((state) => businessOrgSlug(state.jwt));
  if (width < MOBILE_MAX_WIDTH && hasUser && slug) {
    return <Navigate to={`/m/${encodeURIComponent(slug)}`} replace />;
  }
  return (
    <>
      <WindowTenantStream />
      <HomePage />
    </>
  );
}
