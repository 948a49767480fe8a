import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { expect, it } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { PreferencesPane } from './preferences-pane';

it('lists the permissions and keeps the render quality closed under "Look" until it is opened', async () => {
  cloud.use(http.get(at('/user/tool-approval-config'), () => HttpResponse.json({ tier1_auto: true })));
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <PreferencesPane />
    </QueryClientProvider>,
  );
  expect(await screen.findByRole('switch', { name: 'Everyday work' })).toHaveAttribute('aria-checked', 'true');
  expect(screen.queryByRole('radiogroup', { name: 'Render quality' })).toBeNull();
  await userEvent.click(screen.getByRole('button', { name: /Look/ }));
  expect(screen.getByRole('radiogroup', { name: 'Render quality' })).toBeInTheDocument();
});
