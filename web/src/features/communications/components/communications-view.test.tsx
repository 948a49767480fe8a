import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it } from 'vitest';
import { COMMS_KEYS } from '../../../lib/page/navigate';
import { at, cloud } from '../../../test/cloud';
import { commsFakes, renderComms } from './comms-test-kit';

const CALL = {
  id: 'call-7',
  contact_name: 'Oak Tenant',
  from_number: '+13125550555',
  direction: 'inbound',
  duration_seconds: 30,
  status: 'completed',
  started_at: '2025-01-06T10:00:00',
  is_test: false,
  has_recording: false,
};

const handOff = (tab: string, callId = '') => ({
  [COMMS_KEYS.tab]: tab,
  [COMMS_KEYS.number]: '+16015551234',
  [COMMS_KEYS.name]: 'Elm Prospect',
  [COMMS_KEYS.callId]: callId,
});

function recordFocus(): string[] {
  const reported: string[] = [];
  cloud.use(
    http.get(at('/communications/calls'), () => HttpResponse.json({ calls: [CALL] })),
    http.post(at('/active-context/update'), async ({ request }) => {
      reported.push(((await request.json()) as { focus_path: string }).focus_path);
      return HttpResponse.json({ ok: true });
    }),
  );
  return reported;
}

afterEach(() => {
  window.innerWidth = 1024;
});

describe('the communications view', () => {
  it('offers the four tabs, Phone first, and reports each as the place', async () => {
    const reported = recordFocus();
    renderComms(commsFakes());
    expect(screen.getByRole('heading', { name: 'Communications' })).toBeInTheDocument();
    const tabs = within(screen.getByRole('tablist', { name: 'Communications' })).getAllByRole('tab');
    expect(tabs.map((tab) => tab.textContent)).toEqual(['Phone', 'SMS', 'Phone Test', 'SMS Test']);
    expect(screen.getByRole('tab', { name: 'Phone' })).toHaveAttribute('aria-selected', 'true');
    for (const name of ['SMS', 'Phone Test', 'SMS Test']) await userEvent.click(screen.getByRole('tab', { name }));
    await waitFor(() =>
      expect(reported).toEqual([
        'Communications — call logs',
        'Communications — SMS threads',
        'Communications — testing phone calls',
        'Communications — testing SMS',
      ]),
    );
  });

  it('opens a handed-off Phone tab on the handed-off call and deletes all four keys', async () => {
    recordFocus();
    const fakes = commsFakes(handOff('phone', 'call-7'));
    renderComms(fakes);
    const details = await screen.findByRole('article', { name: 'Call details' });
    expect(within(details).getByRole('heading', { name: 'Oak Tenant' })).toBeInTheDocument();
    expect(screen.getByPlaceholderText('Enter number...')).toHaveValue('+16015551234');
    expect([...fakes.session.data.keys()]).toEqual([]);
  });

  it('selects nothing for a handed-off call id the log does not hold', async () => {
    recordFocus();
    renderComms(commsFakes(handOff('phone', 'call-gone')));
    await screen.findByRole('button', { name: /Oak Tenant/ });
    expect(screen.getByText('Select a call to view details')).toBeInTheDocument();
  });

  it('opens a handed-off test tab without keeping the number', async () => {
    recordFocus();
    const fakes = commsFakes(handOff('phone-test'));
    renderComms(fakes);
    expect(screen.getByRole('tab', { name: 'Phone Test' })).toHaveAttribute('aria-selected', 'true');
    expect(await screen.findByRole('region', { name: 'Voice Test' })).toBeInTheDocument();
    expect([...fakes.session.data.keys()]).toEqual([]);
  });

  it('below 640 px offers Phone and SMS only, and a stored test tab shows nothing', async () => {
    recordFocus();
    window.innerWidth = 600;
    const fakes = commsFakes(handOff('phone-test'));
    renderComms(fakes);
    const tabs = within(screen.getByRole('tablist', { name: 'Communications' })).getAllByRole('tab');
    expect(tabs.map((tab) => tab.textContent)).toEqual(['Phone', 'SMS']);
    expect(screen.getByRole('tabpanel')).toBeEmptyDOMElement();
    expect([...fakes.session.data.keys()]).toEqual([]);
  });

  it('on a narrow window opens a handed-off call on its detail page, with Recent marked and a way back', async () => {
    recordFocus();
    window.innerWidth = 600;
    renderComms(commsFakes(handOff('phone', 'call-7')));
    expect(await screen.findByRole('article', { name: 'Call details' })).toBeInTheDocument();
    expect(screen.getByRole('tab', { name: 'Recent' })).toHaveAttribute('aria-selected', 'true');
    await userEvent.click(screen.getByRole('button', { name: '← Back' }));
    expect(screen.getByRole('list', { name: 'Calls' })).toHaveTextContent('inbound · 0m 30s');
    await userEvent.click(screen.getByRole('tab', { name: 'Dialer' }));
    expect(screen.getByRole('region', { name: 'Dialer' })).toBeInTheDocument();
  });
});
