import { QueryClientProvider } from '@tanstack/react-query';
import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { queryClient } from '../../../lib/query-client';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { InviteBlock } from './invite-block';

beforeEach(() => queryClient.clear());

const renderBlock = (clock = new ManualClock()) =>
  render(
    <QueryClientProvider client={queryClient}>
      <InviteBlock clock={clock} />
    </QueryClientProvider>,
  );

describe('the invite block', () => {
  it('copies the link and reads "Copied" for 1.8 s', async () => {
    cloud.use(
      http.get(at('/referral'), () =>
        HttpResponse.json({ invite_url: 'https://olvy.test/join/u1', signup_count: 0, earned_credits: 0 }),
      ),
    );
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    const clock = new ManualClock();
    renderBlock(clock);
    expect(screen.getByRole('button', { name: /Copy/ })).toBeDisabled();
    expect(screen.getByText('Loading…')).toBeInTheDocument();
    const copy = screen.getByRole('button', { name: /Copy/ });
    await waitFor(() => expect(copy).toBeEnabled());
    await userEvent.click(copy);
    expect(writeText).toHaveBeenCalledWith('https://olvy.test/join/u1');
    expect(screen.getByRole('button', { name: /Copied/ })).toBeInTheDocument();
    act(() => clock.advance(1_799));
    expect(screen.getByRole('button', { name: /Copied/ })).toBeInTheDocument();
    act(() => clock.advance(1));
    expect(screen.getByRole('button', { name: /^Copy$/ })).toBeInTheDocument();
  });

  it('says so in place of the row when the link does not load', async () => {
    cloud.use(http.get(at('/referral'), () => HttpResponse.json({}, { status: 500 })));
    renderBlock();
    expect(
      await screen.findByText("Your invite link isn't loading right now — try again in a moment."),
    ).toBeInTheDocument();
    expect(screen.queryByText('Your invite link')).toBeNull();
  });
});
