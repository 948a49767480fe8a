// Renders a business view with a fresh query cache and records the paths it asks for.
import { QueryClientProvider } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import type { ReactElement } from 'react';
import { createQueryClient } from '../../../lib/query-client';
import { cloud } from '../../../test/cloud';

/** Renders `view` and collects every request's path and query below /modules/property_management. */
export function renderView(view: ReactElement) {
  const asked: string[] = [];
  const record = ({ request }: { request: Request }) => {
    const url = new URL(request.url);
    const at = url.pathname.indexOf('/modules/property_management');
    if (at >= 0) asked.push(url.pathname.slice(at + '/modules/property_management'.length) + url.search);
  };
  cloud.events.on('request:start', record);
  const client = createQueryClient();
  const result = render(<QueryClientProvider client={client}>{view}</QueryClientProvider>);
  return {
    asked,
    ...result,
    unmount: () => {
      result.unmount();
      cloud.events.removeListener('request:start', record);
    },
  };
}
