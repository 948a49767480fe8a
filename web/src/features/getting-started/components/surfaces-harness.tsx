// For the tests: the surfaces over a cloud that keeps one checklist record,
// answers each change with the whole record and notes every POST.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { useAuthStore } from '../../../stores/auth-store';
import { OnboardingSurfaces } from './onboarding-surfaces';

export const openItem = (id: string) => ({ id, title: '', completed_at: null });
export const doneItem = (id: string) => ({ id, title: '', completed_at: '2026-01-01T00:00:00Z' });

export const checklistRecord = (fields: Record<string, unknown> = {}) => ({
  items: [openItem('tour'), openItem('first_automation'), openItem('first_task')],
  collapsed: false,
  dismissed_at: null,
  ...fields,
});

export interface Posted {
  readonly path: string;
  readonly body: unknown;
}

export function showSurfaces(answer: unknown, { onboarded = true, status = 200 } = {}) {
  const posts: Posted[] = [];
  const user = { id: 'u1', email: 'u1@x.test', onboarding_complete: onboarded };
  useAuthStore.setState({ user: user as never, isAuthenticated: true, jwt: 'j' });
  let current = answer as { items?: { id: string; completed_at?: string | null }[] };
  // Each change as the cloud makes it, answered with the whole record.
  const apply = (path: string, body: { collapsed?: boolean } | null) => {
    const done = /\/checklist\/(.+)\/complete$/.exec(path);
    if (done) {
      const id = decodeURIComponent(done[1]!);
      const items = (current.items ?? []).filter((item) => item.id !== id);
      current = { ...current, items: [...items, { id, completed_at: '2026-01-02T00:00:00Z' }] };
    } else if (path.endsWith('/dismiss')) current = { ...current, dismissed_at: '2026-01-02T00:00:00Z' } as never;
    else if (path.endsWith('/collapse')) current = { ...current, collapsed: body?.collapsed } as never;
    else if (path.endsWith('/reset')) current = { ...current, collapsed: false, dismissed_at: null } as never;
    return current;
  };
  cloud.use(
    http.get(at('/user/profile'), () => HttpResponse.json({ user })),
    http.get(at('/onboarding/checklist'), () => HttpResponse.json(current as never, { status })),
    http.post(at('/onboarding/checklist/*'), async ({ request }) => {
      const body = (await request.json().catch(() => null)) as { collapsed?: boolean } | null;
      const path = new URL(request.url).pathname.replace(/^.*\/onboarding/, '/onboarding');
      posts.push({ path, body });
      return HttpResponse.json(apply(path, body) as never);
    }),
  );
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const clock = new ManualClock();
  const Editor = ({ onClose }: { onClose: () => void }) => (
    <div role="dialog" aria-label="New automation">
      <button type="button" onClick={onClose}>
        Cancel
      </button>
    </div>
  );
  const view = render(
    <QueryClientProvider client={client}>
      <OnboardingSurfaces clock={clock} AutomationEditor={Editor} />
    </QueryClientProvider>,
  );
  return { posts, client, clock, view, paths: () => posts.map((post) => post.path) };
}
