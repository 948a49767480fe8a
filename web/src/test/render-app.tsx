// Renders the routes as the entry page does, with the page's own query cache,
// at a chosen address, and reports where the router ends up.
import { QueryClientProvider } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router';
import { AppRoutes } from '../app/routes';
import { queryClient } from '../lib/query-client';

// The signed-in pages load with their route. Loaded here, with the file, their
// first transform does not count against the time of the test that opens one.
await Promise.all([import('../app/dashboard-entry'), import('../app/detached-entry')]);

export function renderApp(path: string) {
  const where = { path };
  function Where() {
    where.path = useLocation().pathname;
    return null;
  }
  const view = render(
    <QueryClientProvider client={queryClient}>
      <MemoryRouter initialEntries={[path]}>
        <AppRoutes />
        <Where />
      </MemoryRouter>
    </QueryClientProvider>,
  );
  return { ...view, where, queryClient };
}
