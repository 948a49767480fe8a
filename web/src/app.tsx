import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { BrowserRouter } from 'react-router';
import { AppRoutes } from './app/routes';
import { AppErrorBoundary } from './components/app-error-boundary';
import { sendCrashReport } from './lib/error-report';

/** The whole interface: the root error boundary around the query cache, the router and the routes. */
export function App({ queryClient }: { readonly queryClient: QueryClient }) {
  return (
    <AppErrorBoundary onSendReport={(error) => void sendCrashReport(error)}>
      <QueryClientProvider client={queryClient}>
        <BrowserRouter>
          <AppRoutes />
        </BrowserRouter>
      </QueryClientProvider>
    </AppErrorBoundary>
  );
}
