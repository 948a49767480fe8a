import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';
import { requestNavigation } from '../../../lib/page/navigate';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { QueryClientProvider } from '@tanstack/react-query';
import { createQueryClient } from '../../../lib/query-client';
import { useAuthStore } from '../../../stores/auth-store';
import { MobileShell, type MobileViews } from './mobile-shell';

const views: MobileViews = {
  Home: () => <p>home view</p>,
  Phone: ({ number, callId }) => <p>{`phone view ${number}|${callId}`}</p>,
  Sms: ({ number, name }) => <p>{`sms view ${number}|${name}`}</p>,
};

function show(user: object, clock = new ManualClock()) {
  const record = { id: 'u1', name: 'Grace', ...user };
  useAuthStore.setState({ isAuthenticated: true, user: record });
  cloud.use(http.get(at('/user/profile'), () => HttpResponse.json({ user: record })));
  const client = createQueryClient();
  render(
    <QueryClientProvider client={client}>
      <MobileShell views={views} clock={clock} />
    </QueryClientProvider>,
  );
  return clock;
}

/** Lets the tab switch's fade run out. */
const settle = (clock: ManualClock) => act(() => clock.advance(150));

describe('the compact shell', () => {
  it('reads "OLVY_OS" in the warm accent with the powered-by line when the user has no branding', async () => {
    show({});
    const name = await screen.findByText('OLVY_OS');
    expect(name).toHaveStyle({ color: 'rgb(255, 109, 0)' });
    expect(screen.getByText('Powered by OLVY OS')).toBeInTheDocument();
    expect(screen.getByText('home view')).toBeInTheDocument();
  });

  it('takes the name, accent and web logo of the branding, and hides the powered-by line when asked', async () => {
    show({
      org_branding: {
        org_name: 'Acme Works',
        accent_color: '#3b82f6',
        powered_by: false,
        logo_url: 'javascript:alert(1)',
      },
    });
    expect(await screen.findByText('Acme Works')).toHaveStyle({ color: 'rgb(59, 130, 246)' });
    expect(screen.queryByText('Powered by OLVY OS')).not.toBeInTheDocument();
    expect(document.querySelector('img')).toBeNull();
  });

  it('opens the SMS tab on a handed-off thread, and the phone tab for any other tab', async () => {
    const clock = show({});
    await screen.findByText('home view');
    act(() => requestNavigation({ nav: 'communications', commsTab: 'sms', commsNumber: '+1555', commsName: 'Rita' }));
    settle(clock);
    expect(screen.getByText('sms view +1555|Rita')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'SMS' })).toHaveAttribute('aria-current', 'page');
    act(() => requestNavigation({ nav: 'communications', commsTab: 'chat', commsCallId: 'call-7' }));
    settle(clock);
    expect(screen.getByText('phone view |call-7')).toBeInTheDocument();
    act(() => requestNavigation({ nav: 'integrations' }));
    settle(clock);
    expect(screen.getByText('phone view |call-7')).toBeInTheDocument();
  });

  it('keeps the old tab while it fades out, then shows the new one; a tab without a view names itself', async () => {
    const clock = show({});
    await screen.findByText('home view');
    await userEvent.click(screen.getByRole('button', { name: 'Calendar' }));
    act(() => clock.advance(149));
    expect(screen.getByText('home view')).toBeInTheDocument();
    act(() => clock.advance(1));
    expect(screen.queryByText('home view')).not.toBeInTheDocument();
    expect(document.querySelector('[data-tab="calendar"]')).toHaveTextContent('Calendar');
  });
});
