import { act, cleanup, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud, makeJwt } from '../test/cloud';
import { FakeEventSource } from '../test/fakes';
import { renderApp } from '../test/render-app';
import { logOutFromMenu, signedInName } from '../test/top-bar';
import { loadShellModules } from './shell-modules';

const ada = { id: 'u1', name: 'Ada Lovelace', email: 'ada@harbour.test', email_verified: true };

function signedIn(user: Record<string, unknown> = ada, claims: Record<string, unknown> = {}) {
  const jwt = makeJwt({ sub: 'u1', exp: Math.floor(Date.now() / 1000) + 900, ...claims });
  localStorage.setItem('olvy_jwt', jwt);
  localStorage.setItem('olvy_refresh', 'r1');
  localStorage.setItem('olvy_user', JSON.stringify(user));
  return jwt;
}

// The shell's modules load once for the file, before the first test's time starts: on a busy
// machine their first load alone outlasts a test's time.
beforeAll(() => loadShellModules(), 120_000);

beforeEach(() => {
  FakeEventSource.reset();
  vi.stubGlobal('EventSource', FakeEventSource);
  cloud.use(
    http.get(at('/user/preferences'), () => HttpResponse.json({})),
    http.get(at('/user/profile'), () => HttpResponse.json({ user: ada })),
    http.get(at('/conversations'), () => HttpResponse.json([{ id: 'c1' }, { id: 'c2' }])),
    http.get(at('/helpers'), () => HttpResponse.json([{ id: 'olvy' }, { id: 'juno' }, { id: 'pax' }, { id: 'scout' }])),
  );
});

afterEach(() => {
  // Unmount first: a page still mounted would open its stream without the stub.
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  window.innerWidth = 1024;
});

describe('sign-in guard', () => {
  it('shows the spinner while the session is being restored', async () => {
    signedIn();
    localStorage.removeItem('olvy_user');
    let answer: () => void = () => {};
    const answered = new Promise<void>((resolve) => (answer = resolve));
    cloud.use(
      http.get(at('/user/profile'), async () => {
        await answered;
        return HttpResponse.json({ user: ada });
      }),
    );
    renderApp('/');
    expect(await screen.findByRole('progressbar', { name: 'Loading' })).toBeInTheDocument();
    answer();
    expect(await signedInName()).toBe('Ada Lovelace');
  });

  it('sends a visitor who is not signed in to the sign-in page', async () => {
    const { where } = renderApp('/');
    expect(await screen.findByRole('form', { name: 'Sign in' })).toBeInTheDocument();
    expect(where.path).toBe('/login');
  });

  it.each(['/', '/m/harbour-test', '/detached/chat/c1'])(
    'shows the e-mail gate on %s while the address is unconfirmed',
    async (path) => {
      signedIn({ ...ada, email_verified: false });
      renderApp(path);
      expect(await screen.findByRole('heading', { name: 'Confirm your email' })).toBeInTheDocument();
    },
  );

  it('counts a user record without the field as confirmed', async () => {
    const { email_verified: _dropped, ...unmarked } = ada;
    signedIn(unmarked);
    renderApp('/');
    expect(await signedInName()).toBe('Ada Lovelace');
  });

  it.each([
    ['/onboarding', '/'],
    ['/no/such/page', '/'],
    ['/index.html', '/'],
  ])('lands a signed-in user who visits %s on %s', async (path, landing) => {
    signedIn();
    const { where } = renderApp(path);
    await screen.findByRole('button', { name: 'Profile' });
    expect(where.path).toBe(landing);
  });

  it('sends a signed-in user away from the sign-in page', async () => {
    signedIn();
    const { where } = renderApp('/login');
    await screen.findByRole('button', { name: 'Profile' });
    expect(where.path).toBe('/');
  });
});

describe('dashboard entry', () => {
  it('sends a business user in a narrow window to the compact shell, and widening does not send them back', async () => {
    window.innerWidth = 700;
    signedIn(ada, { tenant_type: 'business', org_slug: 'harbour-test' });
    const { where } = renderApp('/');
    await waitFor(() => expect(where.path).toBe('/m/harbour-test'));
    act(() => {
      window.innerWidth = 1200;
      window.dispatchEvent(new Event('resize'));
    });
    expect(where.path).toBe('/m/harbour-test');
  });

  it('sends the user once the window narrows', async () => {
    signedIn(ada, { tenant_type: 'business', org_slug: 'harbour-test' });
    const { where } = renderApp('/');
    await screen.findByRole('button', { name: 'Profile' });
    act(() => {
      window.innerWidth = 600;
      window.dispatchEvent(new Event('resize'));
    });
    await waitFor(() => expect(where.path).toBe('/m/harbour-test'));
  });

  it('keeps a personal user on the main page in a narrow window', async () => {
    window.innerWidth = 700;
    signedIn(ada, { tenant_type: 'personal', org_slug: 'personal-1' });
    const { where } = renderApp('/');
    await screen.findByRole('button', { name: 'Profile' });
    expect(where.path).toBe('/');
  });

  it.each([
    ['a personal user', { tenant_type: 'personal' }, 1],
    ['a business user', { tenant_type: 'business', org_slug: 'harbour-test' }, 0],
  ])('shows the voice pill on the main page to %s only', async (_case, claims, pills) => {
    signedIn(ada, claims);
    renderApp('/');
    await screen.findByRole('button', { name: 'Profile' });
    expect(screen.queryAllByRole('button', { name: 'Start voice — or press the space bar' })).toHaveLength(pills);
  });
});

describe('signing in and out', () => {
  it('signs in with the form, shows the signed-in page, and signs out to the sign-in page', async () => {
    const jwt = makeJwt({ sub: 'u1', exp: Math.floor(Date.now() / 1000) + 900 });
    const sent: unknown[] = [];
    cloud.use(
      http.post(at('/auth/login'), async ({ request }) => {
        sent.push(await request.json());
        return HttpResponse.json({ jwt, refresh_token: 'r1', user: ada });
      }),
      http.post(at('/auth/logout'), () => HttpResponse.json({ ok: true })),
    );
    const user = userEvent.setup();
    const { where } = renderApp('/login');
    await user.type(await screen.findByLabelText('Email'), 'ada@harbour.test');
    await user.type(screen.getByLabelText('Password'), 'standin-ada-2030');
    await user.click(screen.getByRole('button', { name: 'Sign-In' }));

    expect(await signedInName()).toBe('Ada Lovelace');
    expect(where.path).toBe('/');
    expect(sent).toEqual([
      {
        email: 'ada@harbour.test',
        password: 'standin-ada-2030',
        device_id: expect.any(String),
        device_name: 'Browser',
      },
    ]);

    await logOutFromMenu();
    expect(await screen.findByRole('form', { name: 'Sign in' })).toBeInTheDocument();
    expect(where.path).toBe('/login');
    expect(localStorage.getItem('olvy_jwt')).toBeNull();
  });

  it('shows the cloud refusal on the form', async () => {
    cloud.use(
      http.post(at('/auth/login'), () => HttpResponse.json({ detail: 'Invalid email or password.' }, { status: 401 })),
    );
    const user = userEvent.setup();
    renderApp('/login');
    await user.type(await screen.findByLabelText('Email'), 'ada@harbour.test');
    await user.type(screen.getByLabelText('Password'), 'wrong-password');
    await user.click(screen.getByRole('button', { name: 'Sign-In' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Invalid email or password.');
  });
});

describe('refreshing the signed-in page', () => {
  it('refreshes the session once when every call of a reload meets 401, and retries each', async () => {
    const good = makeJwt({ sub: 'u1', exp: Math.floor(Date.now() / 1000) + 900, v: 2 });
    const answered: string[] = [];
    let refreshes = 0;
    const guarded = (path: string, body: unknown) =>
      http.get(at(path), ({ request }) => {
        const ok = request.headers.get('Authorization') === `Bearer ${good}`;
        answered.push(`${path} ${ok ? 200 : 401}`);
        return ok
          ? HttpResponse.json(body as Record<string, unknown>)
          : HttpResponse.json({ detail: 'Sign in first.' }, { status: 401 });
      });
    signedIn();
    const { queryClient } = renderApp('/');
    // The world's team arrives with the page.
    await waitFor(() => expect(queryClient.getQueryData(['helpers'])).toHaveLength(4));

    cloud.use(
      guarded('/user/profile', { user: ada }),
      guarded('/helpers', []),
      http.post(at('/auth/refresh'), () => {
        refreshes += 1;
        return HttpResponse.json({ jwt: good, refresh_token: 'r2' });
      }),
    );
    localStorage.setItem('olvy_jwt', makeJwt({ sub: 'u1', exp: Math.floor(Date.now() / 1000) + 900, v: 1 }));
    await act(() => queryClient.invalidateQueries({ queryKey: ['helpers'] }));

    await waitFor(() => expect(queryClient.getQueryData(['helpers'])).toEqual([]));
    expect(refreshes).toBe(1);
    expect(answered.filter((a) => a.startsWith('/helpers'))).toEqual(['/helpers 401', '/helpers 200']);
  });
});

describe('tenant stream on the signed-in page', () => {
  it('opens the stream with the session token and never logs its address', async () => {
    const lines: string[] = [];
    for (const level of ['log', 'info', 'warn', 'error', 'debug'] as const) {
      vi.spyOn(console, level).mockImplementation((...args: unknown[]) => void lines.push(args.map(String).join(' ')));
    }
    const jwt = signedIn();
    renderApp('/');
    await waitFor(() => expect(FakeEventSource.last).toBeDefined());
    const stream = FakeEventSource.last!;
    expect(stream.url).toBe(`http://127.0.0.1:8420/api/stream?token=${jwt}`);
    act(() => stream.open());
    act(() => stream.fail());
    expect(lines.filter((line) => line.includes(jwt))).toEqual([]);
  });
});

describe('the team board on the signed-in page', () => {
  it('"olvy-navigate" to the board shows it as a view with the team, and closing it returns to the world', async () => {
    cloud.use(
      http.get(at('/helpers'), () =>
        HttpResponse.json([
          { id: 'olvy', name: 'Olvy', agent_type: 'orchestrator', is_orchestrator: true, is_pinned: true },
          { id: 'c-juno', name: 'Juno', agent_type: 'companion', color: '#4FC3F7' },
          { id: 'b-scout', name: 'Scout', agent_type: 'bot', parent_companion_id: 'c-juno' },
        ]),
      ),
      http.post(at('/active-context/update'), () => HttpResponse.json({ ok: true })),
      // The page's chat opens a conversation per member.
      http.post(at('/conversations'), () => HttpResponse.json({ id: 'c-new' })),
      http.get(at('/conversations/:id/messages'), () => HttpResponse.json([])),
    );
    signedIn();
    renderApp('/');
    await signedInName();
    act(() => void window.dispatchEvent(new CustomEvent('olvy-navigate', { detail: { nav: 'dashboard' } })));
    expect(await screen.findByRole('group', { name: 'Scout' })).toBeInTheDocument();
    expect(screen.getByRole('group', { name: 'Juno' })).toHaveTextContent('1 bot');
    // The world's sections step back behind the board.
    expect(document.querySelector('[data-world-layer]')).toHaveAttribute('aria-hidden', 'true');
    await userEvent.click(screen.getByRole('button', { name: 'Close' }));
    await waitFor(() => expect(screen.queryByRole('group', { name: 'Scout' })).not.toBeInTheDocument());
    expect(document.querySelector('[data-world-layer]')).not.toHaveAttribute('aria-hidden');
  });
});
