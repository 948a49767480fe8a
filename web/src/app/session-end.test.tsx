import type { QueryClient } from '@tanstack/react-query';
import { act, cleanup, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { decodeClaims } from '../lib/cloud/session-token';
import { AUTH_EXPIRED_EVENT } from '../lib/page/window-events';
import { at, cloud, makeJwt } from '../test/cloud';
import { FakeEventSource } from '../test/fakes';
import { renderApp } from '../test/render-app';
import { signedInName } from '../test/top-bar';

// Two accounts on one window. Everything the cloud answers carries the
// account's mark, so any leftover of the first shows up in the cache or on screen.
const accounts = {
  'ada@harbour.test': { id: 'u-ada', name: 'Ada Lovelace', email: 'ada@harbour.test', email_verified: true },
  'grace@harbour.test': { id: 'u-grace', name: 'Grace Hopper', email: 'grace@harbour.test', email_verified: true },
} as const;
type Email = keyof typeof accounts;
const conversations: Record<Email, unknown[]> = {
  'ada@harbour.test': [{ id: 'ada-c1' }, { id: 'ada-c2' }],
  'grace@harbour.test': [{ id: 'grace-c1' }],
};

let refused: Set<string>;
let releaseGrace: () => void;

// The session token names its account in a claim, so the handlers tell the accounts apart.
const tokenFor = (email: Email) => makeJwt({ sub: email, exp: Math.floor(Date.now() / 1000) + 900 });

function whose(request: Request): Email | null {
  const sub = decodeClaims(request.headers.get('Authorization')?.replace(/^Bearer /, ''))?.sub;
  return typeof sub === 'string' && sub in accounts ? (sub as Email) : null;
}

function signedInOnly(answer: (email: Email) => Response | Promise<Response>) {
  return async ({ request }: { request: Request }) => {
    const email = whose(request);
    if (!email || refused.has(email)) return HttpResponse.json({ detail: 'Sign in first.' }, { status: 401 });
    return answer(email);
  };
}

beforeEach(() => {
  refused = new Set();
  const graceHeld = new Promise<void>((resolve) => (releaseGrace = resolve));
  FakeEventSource.reset();
  vi.stubGlobal('EventSource', FakeEventSource);
  cloud.use(
    http.post(at('/auth/login'), async ({ request }) => {
      const { email } = (await request.json()) as { email: Email };
      return HttpResponse.json({ jwt: tokenFor(email), refresh_token: `refresh-${email}`, user: accounts[email] });
    }),
    http.post(at('/auth/refresh'), () => HttpResponse.json({ detail: 'Session ended.' }, { status: 401 })),
    http.post(at('/auth/logout'), () => HttpResponse.json({ ok: true })),
    http.get(
      at('/user/profile'),
      signedInOnly((email) => HttpResponse.json({ user: accounts[email] })),
    ),
    http.get(
      at('/conversations'),
      signedInOnly((email) => HttpResponse.json(conversations[email])),
    ),
    http.get(
      at('/helpers'),
      signedInOnly(async (email) => {
        // The second account's team is held back, so the screen shows what it has before it comes.
        if (email === 'grace@harbour.test') await graceHeld;
        return HttpResponse.json([{ id: `${email}-helper` }]);
      }),
    ),
  );
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

async function signIn(user: ReturnType<typeof userEvent.setup>, email: Email) {
  await user.type(await screen.findByLabelText('Email'), email);
  await user.type(screen.getByLabelText('Password'), 'a-password');
  await user.click(screen.getByRole('button', { name: 'Sign-In' }));
  expect(await signedInName()).toBe(accounts[email].name);
}

const endings = [
  {
    label: 'a refused refresh',
    async end(client: QueryClient) {
      // The cloud no longer takes the session; the page's next requests meet 401 and a refused refresh.
      refused.add('ada@harbour.test');
      await act(() => client.invalidateQueries());
    },
  },
  {
    label: 'the expired-session event',
    async end() {
      act(() => void window.dispatchEvent(new Event(AUTH_EXPIRED_EVENT)));
    },
  },
];

describe('the next account on the same window', () => {
  it.each(endings)(
    'sees nothing of the first after $label',
    async ({ end }) => {
      const user = userEvent.setup();
      const { queryClient } = renderApp('/login');
      await signIn(user, 'ada@harbour.test');
      const cached = () =>
        JSON.stringify(
          queryClient
            .getQueryCache()
            .getAll()
            .map((q) => [q.queryKey, q.state.data]),
        );
      // The world's team arrives with the page.
      await waitFor(() => expect(cached()).toContain('ada@harbour.test-helper'));

      await end(queryClient);
      expect(await screen.findByRole('form', { name: 'Sign in' })).toBeInTheDocument();
      expect(cached()).not.toMatch(/ada/i);

      await signIn(user, 'grace@harbour.test');
      expect(screen.queryByText(/Ada|ada@/)).not.toBeInTheDocument();
      expect(cached()).not.toMatch(/ada/i);

      releaseGrace();
      await waitFor(() => expect(cached()).toContain('grace@harbour.test-helper'));
      expect(cached()).not.toMatch(/ada/i);
    },
    20_000,
  );
});
