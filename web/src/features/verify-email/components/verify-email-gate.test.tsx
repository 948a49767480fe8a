// The e-mail gate: the code field, the cloud's refusals in words, the
// confirmation that opens the page, and the resend's cool-down.
import { QueryClientProvider } from '@tanstack/react-query';
import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { beforeEach, describe, expect, it } from 'vitest';
import { queryClient } from '../../../lib/query-client';
import { useAuthStore } from '../../../stores/auth-store';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { VerifyEmailGate } from './verify-email-gate';

const bea = { id: 'u2', name: 'Bea', email: 'bea@harbour.test', email_verified: false };

beforeEach(() => {
  localStorage.setItem('olvy_jwt', 'j1');
  useAuthStore.setState({ jwt: 'j1', user: bea, isAuthenticated: true, isLoading: false });
});

function mount(clock = new ManualClock()) {
  render(
    <QueryClientProvider client={queryClient}>
      <VerifyEmailGate clock={clock} />
    </QueryClientProvider>,
  );
  return { clock, user: userEvent.setup(), field: screen.getByLabelText('6-digit confirmation code') };
}

const refuse = (detail: unknown) =>
  cloud.use(http.post(at('/auth/verify-email'), () => HttpResponse.json({ detail }, { status: 400 })));

describe('the e-mail gate', () => {
  it('keeps digits only, cut to six, and offers Confirm only at six', async () => {
    const { user, field } = mount();
    expect(screen.getByText('bea@harbour.test')).toBeInTheDocument();
    await user.type(field, '12 345');
    expect(field).toHaveValue('12345');
    expect(screen.getByRole('button', { name: 'Confirm' })).toBeDisabled();
    await user.type(field, '6-78');
    expect(field).toHaveValue('123456');
    expect(screen.getByRole('button', { name: 'Confirm' })).toBeEnabled();
  });

  it.each([
    [{ error: 'invalid_code', attempts_left: 1 }, "That code doesn't match — 1 try left."],
    [{ error: 'invalid_code', attempts_left: 2 }, "That code doesn't match — 2 tries left."],
    [{ error: 'invalid_code', attempts_left: 0 }, "That code doesn't match."],
    [{ error: 'invalid_code' }, "That code doesn't match."],
    [{ error: 'code_expired' }, 'That code has expired — send a fresh one below.'],
    ['Something else.', "Couldn't check that code — try again in a moment."],
  ])('words the refusal %j', async (detail, message) => {
    refuse(detail);
    const { user, field } = mount();
    await user.type(field, '123456{Enter}');
    await waitFor(() => expect(screen.getByRole('alert')).toHaveTextContent(message));
    expect(screen.getByRole('button', { name: 'Confirm' })).toBeEnabled();
  });

  it('marks the address confirmed in the kept user once the code is taken', async () => {
    const sent: unknown[] = [];
    cloud.use(
      http.post(at('/auth/verify-email'), async ({ request }) => {
        sent.push(await request.json());
        return HttpResponse.json({ ok: true });
      }),
    );
    const { user, field } = mount();
    await user.type(field, '654321');
    await user.click(screen.getByRole('button', { name: 'Confirm' }));
    await waitFor(() => expect(useAuthStore.getState().user?.email_verified).toBe(true));
    expect(JSON.parse(localStorage.getItem('olvy_user') ?? '{}')).toMatchObject({ email_verified: true });
    expect(sent).toEqual([{ code: '654321' }]);
  });

  it('sends no second code within 30 s, and one at 30 s', async () => {
    let resends = 0;
    cloud.use(
      http.post(at('/auth/verify-email/resend'), () => {
        resends += 1;
        return HttpResponse.json({ sent: true });
      }),
    );
    const { user, clock } = mount();
    await user.click(screen.getByRole('button', { name: 'Resend the code' }));
    expect(await screen.findByRole('button', { name: 'Sent — check your inbox' })).toBeInTheDocument();
    act(() => void (clock.time += 29_999));
    await user.click(screen.getByRole('button', { name: 'Sent — check your inbox' }));
    expect(resends).toBe(1);
    act(() => void (clock.time += 1));
    await user.click(screen.getByRole('button', { name: 'Sent — check your inbox' }));
    await waitFor(() => expect(resends).toBe(2));
  });

  it('says so when a new code cannot be sent, and may try again at once', async () => {
    cloud.use(http.post(at('/auth/verify-email/resend'), () => HttpResponse.json({}, { status: 503 })));
    const { user } = mount();
    await user.click(screen.getByRole('button', { name: 'Resend the code' }));
    expect(await screen.findByRole('alert')).toHaveTextContent("Couldn't send a new code — try again in a moment.");
    expect(screen.getByRole('button', { name: 'Resend the code' })).toBeEnabled();
  });

  it('signs out from "Wrong email? Sign out"', async () => {
    cloud.use(http.post(at('/auth/logout'), () => HttpResponse.json({ ok: true })));
    const { user } = mount();
    await user.click(screen.getByRole('button', { name: 'Wrong email? Sign out' }));
    await waitFor(() => expect(useAuthStore.getState().isAuthenticated).toBe(false));
    expect(localStorage.getItem('olvy_jwt')).toBeNull();
  });
});
