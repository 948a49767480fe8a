import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { BrowserRouter } from 'react-router';
import { AppRoutes } from './app/routes';
import { AppErrorBoundary } from './components/app-error-boundary';
import { PublishedAccent } from './components/published-accent';
import { sendCrashReport } from './lib/error-report';

/**
 * The whole interface, in every window: the root error boundary around the
 * query cache, the router and the routes, and the published accent.
 */
export function App({ queryClient }: { readonly queryClient: QueryClient }) {
  return (
    <AppErrorBoundary onSendReport={(error) => void sendCrashReport(error)}>
      <PublishedAccent />
      <QueryClientProvider client={queryClient}>
        <BrowserRouter>
          <AppRoutes />
        </BrowserRouter>
      </QueryClientProvider>
    </AppErrorBoundary>
  );
}
