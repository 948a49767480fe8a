// The second-factor check and the authenticator set-up.
import { QueryClientProvider } from '@tanstack/react-query';
import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { queryClient } from '../../../lib/query-client';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { renderApp } from '../../../test/render-app';
import { MfaSetupPage } from './mfa-setup-page';
import { MfaVerifyPage } from './mfa-verify-page';

/** The page at its route with a navigation state, and a marker page at each place it may go. */
function mountAt(path: string, state: unknown, clock = new ManualClock()) {
  const where = { path };
  function Where() {
    where.path = useLocation().pathname;
    return null;
  }
  const view = render(
    <QueryClientProvider client={queryClient}>
      <MemoryRouter initialEntries={[{ pathname: path, state }]}>
        <Routes>
          <Route path="/mfa/verify" element={<MfaVerifyPage />} />
          <Route path="/mfa/setup" element={<MfaSetupPage clock={clock} />} />
          <Route path="/login" element={<p>sign-in page</p>} />
          <Route path="/" element={<p>signed-in page</p>} />
          <Route path="/onboarding" element={<p>first run</p>} />
        </Routes>
        <Where />
      </MemoryRouter>
    </QueryClientProvider>,
  );
  return { ...view, where, clock, user: userEvent.setup() };
}

describe('the second-factor check', () => {
  it('sends a visit without a token to the sign-in page', async () => {
    cloud.use(http.get(at('/user/preferences'), () => HttpResponse.json({})));
    const { where } = renderApp('/mfa/verify');
    await waitFor(() => expect(where.path).toBe('/login'));
  });

  it('submits once at the sixth digit and signs in', async () => {
    const sent: unknown[] = [];
    const user = { id: 'u1', email: 'ada@harbour.test', onboarding_complete: true };
    cloud.use(
      http.post(at('/auth/mfa/verify'), async ({ request }) => {
        sent.push(await request.json());
        return HttpResponse.json({ jwt: 'j1', refresh_token: 'r1', user });
      }),
      http.get(at('/user/preferences'), () => HttpResponse.json({})),
    );
    const view = mountAt('/mfa/verify', { mfaToken: 'm1' });
    await view.user.type(screen.getByLabelText('Authentication code'), '24 68 10');
    await waitFor(() => expect(view.where.path).toBe('/'));
    expect(sent).toEqual([{ mfa_token: 'm1', code: '246810' }]);
    expect(localStorage.getItem('olvy_jwt')).toBe('j1');
  });

  it('empties the field after a refused code and stays with the authenticator', async () => {
    let calls = 0;
    cloud.use(
      http.post(at('/auth/mfa/verify'), () => {
        calls += 1;
        return HttpResponse.json({ detail: 'Invalid code. Try again.' }, { status: 401 });
      }),
    );
    const view = mountAt('/mfa/verify', { mfaToken: 'm1' });
    const field = screen.getByLabelText('Authentication code');
    await view.user.type(field, '111111');
    expect(await screen.findByRole('alert')).toHaveTextContent('Invalid code. Try again.');
    expect(field).toHaveValue('');
    expect(field).toHaveFocus();
    expect(screen.getByRole('button', { name: 'Use a backup code' })).toBeInTheDocument();
    expect(calls).toBe(1);
  });

  it('sends a backup code trimmed, only when asked', async () => {
    const sent: unknown[] = [];
    cloud.use(
      http.post(at('/auth/mfa/verify'), async ({ request }) => {
        sent.push(await request.json());
        return HttpResponse.json({ detail: 'Invalid code. Try again.' }, { status: 401 });
      }),
    );
    const view = mountAt('/mfa/verify', { mfaToken: 'm1' });
    await view.user.click(screen.getByRole('button', { name: 'Use a backup code' }));
    await view.user.type(screen.getByLabelText('Backup code'), ' ab12 34 ');
    expect(sent).toEqual([]);
    await view.user.click(screen.getByRole('button', { name: 'Verify' }));
    await waitFor(() => expect(sent).toEqual([{ mfa_token: 'm1', code: 'ab12 34' }]));
  });

  it.each([
    [() => HttpResponse.json({ sent: true }), 'Code sent — check your email', null],
    [() => HttpResponse.json({}, { status: 500 }), 'Send code to email', 'Failed to send email. Try again.'],
  ])('asks for a code by e-mail', async (answer, label, problem) => {
    cloud.use(http.post(at('/auth/mfa/email-code'), answer));
    const view = mountAt('/mfa/verify', { mfaToken: 'm1' });
    await view.user.click(screen.getByRole('button', { name: 'Send code to email' }));
    expect(await screen.findByRole('button', { name: label })).toBeInTheDocument();
    if (problem) expect(screen.getByRole('alert')).toHaveTextContent(problem);
  });
});

describe('the authenticator set-up', () => {
  function setupCloud(seen: { bearer: (string | null)[] }) {
    cloud.use(
      http.post(at('/auth/mfa/setup'), ({ request }) => {
        seen.bearer.push(request.headers.get('Authorization'));
        return HttpResponse.json({ qr_data_uri: 'data:image/png;base64,AAAA', secret: 'KEY123' });
      }),
      http.post(at('/auth/mfa/confirm'), async ({ request }) => {
        seen.bearer.push(request.headers.get('Authorization'));
        const { code } = (await request.json()) as { code: string };
        return code === '246810'
          ? HttpResponse.json({ backup_codes: ['aa11', 'bb22'] })
          : HttpResponse.json({ detail: 'Invalid code. Try again.' }, { status: 400 });
      }),
    );
  }

  it('carries the one-time token, confirms, and "Done" only once the box is ticked', async () => {
    const seen = { bearer: [] as (string | null)[] };
    setupCloud(seen);
    const view = mountAt('/mfa/setup', { mfaToken: 'm1' });
    expect(await screen.findByText('KEY123')).toBeInTheDocument();
    expect(localStorage.getItem('olvy_jwt')).toBe('m1');
    await view.user.click(screen.getByRole('button', { name: "I've Scanned It" }));
    const field = screen.getByLabelText('Authentication code');
    act(() => view.clock.advance(100));
    expect(field).toHaveFocus();

    await view.user.type(field, '111111');
    await view.user.click(screen.getByRole('button', { name: 'Confirm' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Invalid code. Try again.');
    expect(field).toHaveValue('');

    await view.user.type(field, '246810');
    await view.user.click(screen.getByRole('button', { name: 'Confirm' }));
    expect(await screen.findByRole('heading', { name: 'Save Your Backup Codes' })).toBeInTheDocument();
    expect(screen.getByRole('list', { name: 'Backup codes' })).toHaveTextContent('aa11bb22');
    const done = screen.getByRole('button', { name: 'Done' });
    expect(done).toBeDisabled();
    await view.user.click(screen.getByLabelText("I've saved these codes somewhere safe"));
    expect(done).toBeEnabled();
    await view.user.click(done);
    await waitFor(() => expect(view.where.path).toBe('/login'));
    expect(localStorage.getItem('olvy_jwt')).toBeNull();
    expect(seen.bearer).toEqual(['Bearer m1', 'Bearer m1', 'Bearer m1']);
  });

  it.each([
    ['leaving the page', (view: ReturnType<typeof mountAt>) => view.unmount()],
    ['the page being hidden', () => window.dispatchEvent(new Event('pagehide'))],
  ])('removes the one-time token on %s', async (_case, leave) => {
    setupCloud({ bearer: [] });
    const view = mountAt('/mfa/setup', { mfaToken: 'm1' });
    expect(await screen.findByText('KEY123')).toBeInTheDocument();
    expect(localStorage.getItem('olvy_jwt')).toBe('m1');
    act(() => void leave(view));
    expect(localStorage.getItem('olvy_jwt')).toBeNull();
  });

  it('shows "Copied!" for 2 s after copying the codes', async () => {
    setupCloud({ bearer: [] });
    const view = mountAt('/mfa/setup', { mfaToken: 'm1' });
    await screen.findByText('KEY123');
    await view.user.click(screen.getByRole('button', { name: "I've Scanned It" }));
    await view.user.type(screen.getByLabelText('Authentication code'), '246810');
    await view.user.click(screen.getByRole('button', { name: 'Confirm' }));
    await view.user.click(await screen.findByRole('button', { name: 'Copy all codes' }));
    expect(screen.getByRole('button', { name: 'Copied!' })).toBeInTheDocument();
    act(() => view.clock.advance(1_999));
    expect(screen.getByRole('button', { name: 'Copied!' })).toBeInTheDocument();
    act(() => view.clock.advance(1));
    expect(screen.getByRole('button', { name: 'Copy all codes' })).toBeInTheDocument();
  });
});
