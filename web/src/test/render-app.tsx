// Renders the routes as the entry page does, with the page's own query cache,
// at a chosen address, and reports where the router ends up.
import { QueryClientProvider } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router';
import { AppRoutes } from '../app/routes';
import { queryClient } from '../lib/query-client';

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
