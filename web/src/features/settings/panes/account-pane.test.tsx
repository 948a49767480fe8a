import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { beforeEach, describe, expect, it } from 'vitest';
import { queryClient } from '../../../lib/query-client';
import { useAnalyticsConsentStore } from '../../../stores/analytics-consent-store';
import { useAuthStore } from '../../../stores/auth-store';
import { at, cloud } from '../../../test/cloud';
import { initials, memberSince } from '../account/profile-block';
import { shortTokens } from '../account/seat-usage-block';
import { AccountSection } from './account-pane';

const user = { id: 'u1', name: 'Harbour Owner', email: 'owner@harbour.test', created_at: '2026-03-14T09:00:00Z' };

let usage: Record<string, unknown>;
let consent: Record<string, boolean>;

beforeEach(() => {
  queryClient.clear();
  useAuthStore.setState({ user: user as never, isAuthenticated: true, jwt: 'j' });
  usage = { seat_breakdown: [] };
  consent = { tier3_personalization: true, tier4_adaptive_learning: true, ccpa_opt_out: false };
  cloud.use(
    http.get(at('/user/profile'), () => HttpResponse.json({ user })),
    http.get(at('/user/usage'), () => HttpResponse.json(usage)),
    http.get(at('/referral'), () =>
      HttpResponse.json({ invite_url: 'https://olvy.test/join/u1', signup_count: 2, earned_credits: 749.6 }),
    ),
    http.get(at('/user/consent'), () => HttpResponse.json(consent)),
    http.get(at('/user/analytics-consent'), () =>
      HttpResponse.json({ enabled: true, sale_share_opt_out: false, notice_seen: true, chosen: true }),
    ),
  );
});

const renderPane = () =>
  render(
    <QueryClientProvider client={queryClient}>
      <AccountSection />
    </QueryClientProvider>,
  );

describe('account pane rules', () => {
  it.each([
    ['Harbour Owner', 'x@y.test', 'HO'],
    [undefined, 'jane.doe@x.test', 'JD'],
    ['  ', 'sam_lee@x.test', 'SL'],
    ['Cher', undefined, 'C'],
    [undefined, undefined, '—'],
    ['', '  ', '—'],
  ])('initials of %j and %j read %s', (name, email, expected) => {
    expect(initials(name, email)).toBe(expected);
  });

  it.each([
    [1_234_567, '1.2M'],
    [1_000_000, '1.0M'],
    [15_400, '15K'],
    [1_000, '1K'],
    [999, '999'],
  ])('%d tokens read %s', (tokens, text) => {
    expect(shortTokens(tokens)).toBe(text);
  });

  it.each([
    ['2026-03-14T09:00:00Z', 'March 14, 2026'],
    [undefined, '—'],
    ['not a date', '—'],
  ])('member since %j reads %s', (createdAt, text) => {
    expect(memberSince(createdAt)).toBe(text);
  });
});

describe('the account pane', { timeout: 15_000 }, () => {
  it('shows who is signed in, the invite and no usage frame for an empty breakdown', async () => {
    renderPane();
    expect(screen.getByText('Harbour Owner')).toBeInTheDocument();
    expect(screen.getByText('HO')).toBeInTheDocument();
    expect(screen.getByText('March 14, 2026')).toBeInTheDocument();
    expect(await screen.findByText('2 signed up through it · 750 credits earned')).toBeInTheDocument();
    await waitFor(() => expect(queryClient.getQueryState(['user', 'usage'])?.status).toBe('success'));
    expect(screen.queryByText('Usage')).toBeNull();
  });

  it('lists each seat once the per-seat toggle opens', async () => {
    usage = { seat_breakdown: [{ user_id: 'u1', user_name: 'Harbour Owner', total_tokens: 1_234_567 }] };
    renderPane();
    await userEvent.click(await screen.findByRole('button', { name: /Per-seat usage \(7d\)/ }));
    expect(screen.getByText('1.2M')).toBeInTheDocument();
  });

  it('keeps the analytics row off and disabled under the opt-out', async () => {
    consent = { ...consent, ccpa_opt_out: true };
    renderPane();
    await waitFor(() => expect(useAnalyticsConsentStore.getState().phase).toBe('ready'));
    const row = screen.getByRole('switch', { name: 'Usage analytics' });
    await waitFor(() => expect(screen.getByRole('switch', { name: /Do not sell or share/ })).toBeEnabled());
    expect(row).toHaveAttribute('aria-checked', 'false');
    expect(row).toBeDisabled();
    expect(screen.getByText('Off while “Do not sell or share my personal information” is on.')).toBeInTheDocument();
  });

  it('puts a consent switch back when its save is refused', async () => {
    let sent: unknown;
    cloud.use(
      http.patch(at('/user/consent'), async ({ request }) => {
        sent = await request.json();
        return HttpResponse.json({}, { status: 500 });
      }),
    );
    renderPane();
    const personal = screen.getByRole('switch', { name: 'Personalization' });
    await waitFor(() => expect(personal).toBeEnabled());
    await userEvent.click(personal);
    expect(await screen.findByText("That didn't save — try again.")).toBeInTheDocument();
    expect(sent).toEqual({ tier3_personalization: false });
    expect(personal).toHaveAttribute('aria-checked', 'true');
  });

  it('keeps the user signed in when signing out everywhere fails', async () => {
    cloud.use(http.post(at('/auth/revoke-all-devices'), () => HttpResponse.json({}, { status: 500 })));
    renderPane();
    await userEvent.click(screen.getByRole('button', { name: /Sign out everywhere/ }));
    expect(await screen.findByText("Couldn't sign out your other devices — try again.")).toBeInTheDocument();
    expect(useAuthStore.getState().isAuthenticated).toBe(true);
  });

  it('enables deleting only for the exact word, and shows the cloud detail of a refusal', async () => {
    cloud.use(
      http.delete(at('/user/account'), () =>
        HttpResponse.json({ detail: 'Cancel the team plan first.' }, { status: 409 }),
      ),
    );
    renderPane();
    await userEvent.click(screen.getByRole('button', { name: 'Delete account' }));
    const field = screen.getByPlaceholderText('DELETE');
    expect(field).toHaveFocus();
    const confirm = screen.getByRole('button', { name: 'Delete my account' });
    for (const typed of ['delete', 'DELETE ', 'DELET']) {
      await userEvent.clear(field);
      await userEvent.type(field, typed);
      expect(confirm).toBeDisabled();
    }
    await userEvent.clear(field);
    await userEvent.type(field, 'DELETE');
    await userEvent.click(confirm);
    expect(await screen.findByText('Cancel the team plan first.')).toBeInTheDocument();
    expect(useAuthStore.getState().isAuthenticated).toBe(true);
  });
});
