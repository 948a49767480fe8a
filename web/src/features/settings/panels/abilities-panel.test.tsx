// The abilities panel against msw: how the phone and the connected apps read.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { expect, it } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { AbilitiesPanel } from './abilities-panel';

it('reads a failed agent configuration as no phone and names the connected apps', async () => {
  cloud.use(
    http.get(at('/integrations'), () =>
      HttpResponse.json([
        { composio_toolkit: 'google_calendar', status: 'connected' },
        { provider: 'slack-bot', status: 'connected' },
        { composio_toolkit: 'notion', status: 'pending' },
      ]),
    ),
    http.get(at('/communications/agent-config'), () => HttpResponse.json({}, { status: 500 })),
    http.get(at('/workers/caps'), () => HttpResponse.json({ max_per_job: 3, job_credit_cap: 200 })),
  );
  render(
    <QueryClientProvider client={new QueryClient()}>
      <AbilitiesPanel />
    </QueryClientProvider>,
  );
  const apps = await screen.findByRole('list', { name: 'Connected apps' });
  expect([...apps.querySelectorAll('li')].map((item) => item.textContent)).toEqual(['Google Calendar', 'Slack Bot']);
  expect(await screen.findByText('Up to 3 per job · 200 credits per job')).toBeInTheDocument();
  // A refused read is "No", never the unknown dash.
  expect(await within(screen.getByRole('group', { name: 'Phone' })).findByText('No')).toBeInTheDocument();
});
