// Asking for a reset link and choosing a new password from it.
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { renderApp } from '../../../test/render-app';

function linkIs(valid: boolean | 'fails') {
  cloud.use(
    http.get(at('/auth/verify/:token'), () =>
      valid === 'fails' ? HttpResponse.json({}, { status: 500 }) : HttpResponse.json({ valid }),
    ),
  );
}

async function typeNew(password: string, confirmation: string) {
  const user = userEvent.setup();
  renderApp('/reset-password/t1');
  await user.type(await screen.findByLabelText('New password'), password);
  await user.type(screen.getByLabelText('Confirm new password'), confirmation);
  await user.click(screen.getByRole('button', { name: 'Reset password' }));
  return user;
}

describe('the new-password page', () => {
  it.each([
    ['abc', 'abd', "Passwords don't match."],
    ['abcdefg', 'abcdefg', 'Password must be at least 8 characters.'],
  ])('refuses %j and %j without sending', async (password, confirmation, message) => {
    let sent = 0;
    linkIs(true);
    cloud.use(
      http.post(at('/auth/reset-password'), () => {
        sent += 1;
        return HttpResponse.json({ ok: true });
      }),
    );
    await typeNew(password, confirmation);
    expect(await screen.findByRole('alert')).toHaveTextContent(message);
    expect(sent).toBe(0);
  });

  it.each([[false], ['fails' as const]])(
    'shows the expired-link text and no form when the link is %s',
    async (valid) => {
      linkIs(valid);
      renderApp('/reset-password/t1');
      expect(await screen.findByText('This reset link has expired or already been used.')).toBeInTheDocument();
      expect(screen.getByRole('link', { name: 'Request a new one' })).toHaveAttribute('href', '/forgot-password');
      expect(screen.queryByLabelText('New password')).toBeNull();
    },
  );

  it('sets the password and says so; a refusal says the link may have expired', async () => {
    const sent: unknown[] = [];
    let accept = false;
    linkIs(true);
    cloud.use(
      http.post(at('/auth/reset-password'), async ({ request }) => {
        sent.push(await request.json());
        return accept ? HttpResponse.json({ ok: true }) : HttpResponse.json({ detail: 'No.' }, { status: 400 });
      }),
    );
    const user = await typeNew('a-new-password', 'a-new-password');
    expect(await screen.findByRole('alert')).toHaveTextContent('Reset failed. The link may have expired.');
    accept = true;
    await user.click(screen.getByRole('button', { name: 'Reset password' }));
    expect(await screen.findByText('Password reset successfully.')).toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'Go to login' })).toHaveAttribute('href', '/login');
    expect(sent[1]).toEqual({ token: 't1', password: 'a-new-password', password_confirmation: 'a-new-password' });
  });
});

describe('the reset-link request', () => {
  it.each([
    ['accepted', () => HttpResponse.json({ ok: true })],
    ['refused', () => HttpResponse.json({}, { status: 500 })],
  ])('answers the same when the request is %s', async (_case, answer) => {
    const sent: unknown[] = [];
    cloud.use(
      http.post(at('/auth/forgot-password'), async ({ request }) => {
        sent.push(await request.json());
        return answer();
      }),
    );
    const user = userEvent.setup();
    renderApp('/forgot-password');
    await user.type(await screen.findByLabelText('Email'), 'ada@harbour.test');
    await user.click(screen.getByRole('button', { name: 'Send reset link' }));
    expect(
      await screen.findByText('If that email is registered, a password reset link has been sent.'),
    ).toBeInTheDocument();
    expect(screen.getByText('The link expires in 12 hours.')).toBeInTheDocument();
    await waitFor(() => expect(sent).toEqual([{ email: 'ada@harbour.test' }]));
  });
});
