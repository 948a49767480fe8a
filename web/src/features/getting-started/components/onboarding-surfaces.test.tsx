import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, render, screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { useAuthStore } from '../../../stores/auth-store';
import { useGettingStartedStore } from '../../../stores/getting-started-store';
import { OnboardingSurfaces } from './onboarding-surfaces';

const open = (id: string) => ({ id, title: '', completed_at: null });
const record = (fields: Record<string, unknown> = {}) => ({
  items: [open('tour'), open('first_automation'), open('first_task')],
  collapsed: false,
  dismissed_at: null,
  ...fields,
});

function show(answer: unknown, { onboarded = true, status = 200 } = {}) {
  const posts: string[] = [];
  const user = { id: 'u1', email: 'u1@x.test', onboarding_complete: onboarded };
  useAuthStore.setState({ user: user as never, isAuthenticated: true, jwt: 'j' });
  cloud.use(
    http.get(at('/user/profile'), () => HttpResponse.json({ user })),
    http.get(at('/onboarding/checklist'), () => HttpResponse.json(answer as never, { status })),
    http.post(at('/onboarding/checklist/*'), async ({ request }) => {
      posts.push(new URL(request.url).pathname.replace(/^.*\/onboarding/, '/onboarding'));
      const body = (await request.json().catch(() => ({}))) as object | null;
      // As the cloud answers: the whole record with the change in it.
      return HttpResponse.json({ ...(answer as object), ...body } as never);
    }),
  );
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const view = render(
    <QueryClientProvider client={client}>
      <OnboardingSurfaces />
    </QueryClientProvider>,
  );
  return { posts, client, view };
}

describe('the getting-started card', () => {
  it('shows the four steps, a missing one open with its default title, and the remaining count', async () => {
    show(record());
    const card = await screen.findByRole('region', { name: 'Getting started' });
    expect([...card.querySelectorAll('li')].map((row) => row.textContent)).toEqual([
      'Take the tour',
      'Connect your platforms and tools',
      'Put something on autopilot',
      'Watch Olvy work',
    ]);
    expect(screen.getByText('Four left')).toBeInTheDocument();
    expect(screen.getByText('Tap a step to open it')).toBeInTheDocument();
  });

  it.each([
    ['a user not yet onboarded', record(), { onboarded: false }],
    ['a dismissed checklist', record({ dismissed_at: '2026-01-01T00:00:00Z' }), {}],
    ['a failed read', { detail: 'down' }, { status: 500 }],
  ])('shows nothing for %s', async (_case, answer, options) => {
    const { client } = show(answer, options);
    await waitFor(() => expect(client.isFetching()).toBe(0));
    expect(screen.queryByRole('region', { name: 'Getting started' })).toBeNull();
    expect(document.documentElement.style.getPropertyValue('--getting-started-h')).toBe('0px');
  });

  it('collapses into the pill at once and sends the choice', async () => {
    const { posts } = show(record());
    (await screen.findByRole('button', { name: 'Collapse' })).click();
    expect(await screen.findByRole('button', { name: 'Open getting started' })).toBeInTheDocument();
    await waitFor(() => expect(posts).toEqual(['/onboarding/checklist/collapse']));
    expect(document.documentElement.style.getPropertyValue('--getting-started-h')).toBe('0px');
  });

  it('resets the checklist when asked to reopen it, but not for a nonce back to 0', async () => {
    const { posts } = show(record());
    await screen.findByRole('region', { name: 'Getting started' });
    act(() => useGettingStartedStore.setState({ reopenNonce: 2 }));
    await waitFor(() => expect(posts).toEqual(['/onboarding/checklist/reset']));
    act(() => useGettingStartedStore.setState({ reopenNonce: 0 }));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(posts).toEqual(['/onboarding/checklist/reset']);
  });
});
