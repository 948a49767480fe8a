import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { ManualClock, memoryStorage } from '../../../test/fakes';
import { useAnalyticsConsentStore, type AnalyticsConsent } from '../../../stores/analytics-consent-store';
import { useAuthStore } from '../../../stores/auth-store';
import { AnalyticsNotice } from './analytics-notice';
import { CHECKIN_SNOOZE_KEY, CHECKIN_THANKS_MS, CheckInCard } from './checkin-card';
import { SupportDialog, TICKET_RESET_MS } from './support-dialog';

function signIn() {
  useAuthStore.setState({ user: { id: 'u1', email: 'u1@x.test' } as never, isAuthenticated: true, jwt: 'j' });
}

function withQueries(node: ReactNode) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(<QueryClientProvider client={client}>{node}</QueryClientProvider>);
}

const consent = (fields: Partial<AnalyticsConsent> = {}): AnalyticsConsent => ({
  enabled: false,
  default_enabled: false,
  sale_share_opt_out: false,
  chosen: false,
  show_notice: true,
  notice_seen: false,
  allowed: false,
  ...fields,
});

describe('the analytics notice', () => {
  async function open(record: AnalyticsConsent, patchStatus = 200) {
    cloud.use(
      http.get(at('/user/analytics-consent'), () => HttpResponse.json(record)),
      http.patch(at('/user/analytics-consent'), async ({ request }) =>
        patchStatus === 200
          ? HttpResponse.json({ ...record, ...((await request.json()) as object), show_notice: false })
          : HttpResponse.json({ detail: 'no' }, { status: patchStatus }),
      ),
    );
    signIn();
    await useAnalyticsConsentStore.getState().load();
    withQueries(<AnalyticsNotice />);
    return screen.getByRole('switch', { name: 'Usage analytics' });
  }

  it('shows the save error and the switch back off when turning it on is refused', async () => {
    const toggle = await open(consent(), 500);
    expect(screen.getByText(/It stays off unless you switch it on\./)).toBeInTheDocument();
    await userEvent.click(toggle);
    expect(await screen.findByText("That didn't save — try again.")).toBeInTheDocument();
    expect(toggle).toHaveAttribute('aria-checked', 'false');
  });

  it('keeps the switch off and disabled, with the sale-share hint, while opted out', async () => {
    const toggle = await open(consent({ enabled: true, default_enabled: true, sale_share_opt_out: true }));
    expect(toggle).toHaveAttribute('aria-checked', 'false');
    expect(toggle).toBeDisabled();
    expect(screen.getByText('Off while “Do not sell or share my personal information” is on.')).toBeInTheDocument();
    expect(screen.getByText(/It's on for your account/)).toBeInTheDocument();
  });

  it('closes on "Done"', async () => {
    await open(consent({ enabled: true, default_enabled: true }));
    await userEvent.click(screen.getByRole('button', { name: 'Done' }));
    expect(screen.queryByRole('region', { name: 'Usage analytics' })).toBeNull();
    await waitFor(() => expect(useAnalyticsConsentStore.getState().saving).toBe(false));
    expect(useAnalyticsConsentStore.getState().consent?.notice_seen).toBe(true);
  });
});

describe('the support dialog', () => {
  function ticketLog() {
    const sent: unknown[] = [];
    cloud.use(
      http.post(at('/support/ticket'), async ({ request }) => {
        sent.push(await request.json());
        return HttpResponse.json({ id: 't1', status: 'open' }, { status: 201 });
      }),
    );
    return sent;
  }

  it('cannot send a ticket whose subject is only spaces', async () => {
    ticketLog();
    render(<SupportDialog onClose={() => undefined} clock={new ManualClock()} />);
    await userEvent.type(screen.getByRole('textbox', { name: 'What went wrong?' }), '   ');
    await userEvent.type(screen.getByRole('textbox', { name: 'Details' }), 'It broke');
    expect(screen.getByRole('button', { name: 'Submit Ticket' })).toBeDisabled();
  });

  it('sends the category and both texts trimmed, thanks, and comes back empty 4 s later', async () => {
    const sent = ticketLog();
    const clock = new ManualClock();
    render(<SupportDialog onClose={() => undefined} clock={clock} />);
    await userEvent.click(screen.getByRole('tab', { name: 'BILLING' }));
    await userEvent.type(screen.getByRole('textbox', { name: "What's the billing issue?" }), ' Charged twice ');
    await userEvent.type(screen.getByRole('textbox', { name: 'Details' }), 'On 3 May ');
    await userEvent.click(screen.getByRole('button', { name: 'Submit Ticket' }));
    expect(await screen.findByText('Ticket submitted')).toBeInTheDocument();
    expect(sent).toEqual([{ category: 'billing', subject: 'Charged twice', body: 'On 3 May' }]);
    act(() => clock.advance(TICKET_RESET_MS));
    expect(screen.getByRole('textbox', { name: "What's the billing issue?" })).toHaveValue('');
  });

  it('keeps the texts and logs a refused ticket', async () => {
    cloud.use(http.post(at('/support/ticket'), () => HttpResponse.json({ detail: 'down' }, { status: 500 })));
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render(<SupportDialog onClose={() => undefined} clock={new ManualClock()} />);
    await userEvent.type(screen.getByRole('textbox', { name: 'What went wrong?' }), 'Calendar');
    await userEvent.type(screen.getByRole('textbox', { name: 'Details' }), 'Empty');
    await userEvent.click(screen.getByRole('button', { name: 'Submit Ticket' }));
    await waitFor(() => expect(log).toHaveBeenCalledWith('[support] Ticket submission failed:', expect.anything()));
    expect(screen.getByRole('textbox', { name: 'What went wrong?' })).toHaveValue('Calendar');
    expect(screen.queryByText('Ticket submitted')).toBeNull();
  });
});

describe('the check-in card', () => {
  function survey(granted: number | 'fail') {
    const answers: unknown[] = [];
    cloud.use(
      http.get(at('/feedback/checkin'), () => HttpResponse.json({ answered: false, reward_credits: 750 })),
      http.post(at('/feedback/checkin'), async ({ request }) => {
        answers.push(await request.json());
        return granted === 'fail'
          ? HttpResponse.json({}, { status: 500 })
          : HttpResponse.json({ granted_credits: granted });
      }),
    );
    return answers;
  }

  it('sends the rating and the trimmed note, thanks with the credits and closes 3200 ms later', async () => {
    const answers = survey(750);
    const clock = new ManualClock();
    signIn();
    withQueries(<CheckInCard clock={clock} session={memoryStorage()} />);
    expect(await screen.findByText('Thirty seconds, and 750 credits on us as a thank-you.')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '4 stars' }));
    await userEvent.type(screen.getByRole('textbox'), '  More themes  ');
    await userEvent.click(screen.getByRole('button', { name: 'Send' }));
    expect(await screen.findByText('Thank you. 750 credits are on your account.')).toBeInTheDocument();
    expect(answers).toEqual([{ rating: 4, message: 'More themes' }]);
    act(() => clock.advance(CHECKIN_THANKS_MS - 1));
    expect(screen.getByText(/Thank you\./)).toBeInTheDocument();
    act(() => clock.advance(1));
    expect(screen.queryByText(/Thank you\./)).toBeNull();
  });

  it('returns the form without a word when sending fails', async () => {
    survey('fail');
    signIn();
    withQueries(<CheckInCard clock={new ManualClock()} session={memoryStorage()} />);
    await userEvent.click(await screen.findByRole('button', { name: '1 star' }));
    await userEvent.click(screen.getByRole('button', { name: 'Send' }));
    expect(await screen.findByRole('button', { name: 'Send' })).toBeEnabled();
    expect(screen.queryByText(/Thank you/)).toBeNull();
  });

  it('snoozes for the session on "Not now", and is not asked while snoozed', async () => {
    survey(500);
    signIn();
    const session = memoryStorage();
    const first = withQueries(<CheckInCard clock={new ManualClock()} session={session} />);
    await userEvent.click(await screen.findByRole('button', { name: 'Not now' }));
    expect(session.get(CHECKIN_SNOOZE_KEY)).toBe('1');
    expect(screen.queryByText('How is Olvy working for you?')).toBeNull();
    first.unmount();
    const asked = vi.fn();
    cloud.use(http.get(at('/feedback/checkin'), () => (asked(), HttpResponse.json({ answered: false }))));
    withQueries(<CheckInCard clock={new ManualClock()} session={session} />);
    await act(async () => undefined);
    expect(asked).not.toHaveBeenCalled();
  });
});
