// A workspace's own sign-in page: its branding, where a failed lookup and a
// finished sign-in land, and the wording of its failures.
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { at, cloud, makeJwt } from '../../../test/cloud';
import { FakeEventSource } from '../../../test/fakes';
import { renderApp } from '../../../test/render-app';

const branding = { org_name: 'Harbour Test', logo_url: null, powered_by: true };

afterEach(() => {
  vi.unstubAllGlobals();
  window.innerWidth = 1024;
});

describe('the workspace sign-in page', () => {
  it('lands on the ordinary sign-in page when the branding lookup fails', async () => {
    cloud.use(http.get(at('/auth/branding/:slug'), () => HttpResponse.json({ detail: 'No.' }, { status: 404 })));
    const { where } = renderApp('/login/nowhere');
    await waitFor(() => expect(where.path).toBe('/login'));
    expect(await screen.findByRole('button', { name: 'Sign-In' })).toBeInTheDocument();
  });

  it('shows the workspace name and "Powered by", and sends only the credentials', async () => {
    const sent: unknown[] = [];
    cloud.use(
      http.get(at('/auth/branding/harbour-test'), () => HttpResponse.json(branding)),
      http.post(at('/auth/login'), async ({ request }) => {
        sent.push(await request.json());
        return HttpResponse.json({ detail: 'Down for maintenance.' }, { status: 500 });
      }),
    );
    const user = userEvent.setup();
    renderApp('/login/harbour-test');
    expect(await screen.findByRole('heading', { name: 'Harbour Test' })).toBeInTheDocument();
    expect(screen.getByText(/Powered by OLVY OS/)).toBeInTheDocument();
    await user.type(screen.getByLabelText('Email'), 'ada@harbour.test');
    await user.type(screen.getByLabelText('Password'), 'a-password');
    await user.click(screen.getByRole('button', { name: 'Sign In' }));
    // Anything this page does not name reads as bad credentials.
    expect(await screen.findByRole('alert')).toHaveTextContent('Invalid email or password.');
    expect(sent).toEqual([{ email: 'ada@harbour.test', password: 'a-password' }]);
  });

  it.each([
    [700, '/m/harbour-test'],
    [1200, '/'],
  ])(
    'at %i px wide lands the session on %s',
    async (width, path) => {
      vi.stubGlobal('EventSource', FakeEventSource);
      window.innerWidth = width;
      const user = { id: 'u1', name: 'Ada Lovelace', email: 'ada@harbour.test', email_verified: true };
      const jwt = makeJwt({
        sub: 'u1',
        exp: Math.floor(Date.now() / 1000) + 900,
        tenant_type: 'business',
        org_slug: 'harbour-test',
      });
      cloud.use(
        http.get(at('/auth/branding/harbour-test'), () => HttpResponse.json(branding)),
        http.post(at('/auth/login'), () => HttpResponse.json({ jwt, refresh_token: 'r1', user })),
        http.get(at('/user/preferences'), () => HttpResponse.json({})),
        http.get(at('/integrations/catalog'), () => HttpResponse.json([])),
      );
      const events = userEvent.setup();
      const { where } = renderApp('/login/harbour-test');
      await events.type(await screen.findByLabelText('Email'), 'ada@harbour.test');
      await events.type(screen.getByLabelText('Password'), 'a-password');
      await events.click(screen.getByRole('button', { name: 'Sign In' }));
      await waitFor(() => expect(where.path).toBe(path));
      expect(localStorage.getItem('olvy_jwt')).toBe(jwt);
      // The compact shell's code is large and loads on first use.
    },
    20_000,
  );
});
