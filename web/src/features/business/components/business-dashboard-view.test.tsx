import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it } from 'vitest';
import { NAVIGATE_EVENT } from '../../../lib/page/navigate';
import { at, cloud } from '../../../test/cloud';
import { BusinessDashboardView } from './business-dashboard-view';
import { renderView } from './test-render';

const SUMMARY = { total_properties: 3, occupied: 2, active_leases: 5 };
const calls = (n: number) =>
  Array.from({ length: n }, (_, i) => ({
    id: `call-${i}`,
    contact_name: `Caller ${i}`,
    started_at: '2025-03-05T14:07:00Z',
    call_analysis: { action_items: ['One', 'Two', 'Three', 'Four'], sentiment: 'positive', caller_type: 'prospect' },
  }));
const threads = (n: number) =>
  Array.from({ length: n }, (_, i) => ({
    id: `t-${i}`,
    contact_name: `Texter ${i}`,
    contact_phone: `+1${i}`,
    unread_count: 1,
  }));

const down = () => HttpResponse.json({ detail: 'down' }, { status: 500 });
const asked: string[] = [];

let view: ReturnType<typeof renderView> | null = null;
afterEach(() => {
  view?.unmount();
  asked.length = 0;
});

function show({
  financials = () => HttpResponse.json({ summary: SUMMARY, month: 'March 2025' }),
  smsThreads = () => HttpResponse.json({ threads: threads(2) }),
  callList = () => HttpResponse.json({ calls: calls(1) }),
}: { financials?: () => Response; smsThreads?: () => Response; callList?: () => Response } = {}) {
  const note = (request: Request) =>
    asked.push(new URL(request.url).pathname.split('/api')[1] + new URL(request.url).search);
  cloud.use(
    http.get(at('/modules/property_management/financials'), ({ request }) => (note(request), financials())),
    http.get(at('/communications/sms/threads'), ({ request }) => (note(request), smsThreads())),
    http.get(at('/communications/calls'), ({ request }) => (note(request), callList())),
  );
  view = renderView(<BusinessDashboardView hostname="example.test" />);
}

const items = () => within(screen.getByRole('list', { name: 'Action items' })).getAllByRole('listitem');

describe('the business dashboard', () => {
  it('asks for the three reads together and shows the tiles', async () => {
    show();
    expect(await screen.findByText('March 2025')).toBeInTheDocument();
    expect([...asked].sort()).toEqual([
      '/communications/calls?limit=10',
      '/communications/sms/threads',
      '/modules/property_management/financials',
    ]);
    const tiles = within(screen.getByRole('list', { name: 'Tiles' })).getAllByRole('listitem');
    expect(tiles.map((t) => t.textContent)).toEqual(['Properties3', 'Occupancy66.7%', 'Active Leases5', 'Messages2']);
  });

  it('shows the first 12 of 13 items, three actions each behind arrows', async () => {
    show({
      smsThreads: () => HttpResponse.json({ threads: threads(10) }),
      callList: () => HttpResponse.json({ calls: calls(3) }),
    });
    await screen.findByText('March 2025');
    const shown = items();
    expect(shown.map((item) => item.querySelector('.font-medium')?.textContent)).toEqual([
      'Caller 0',
      'Caller 1',
      'Caller 2',
      ...Array.from({ length: 9 }, (_, i) => `Texter ${i}`),
    ]);
    expect(within(shown[0]!).getAllByText('→')).toHaveLength(3);
    expect(within(shown[0]!).queryByText('Four')).not.toBeInTheDocument();
  });

  it.each([
    ['call-0', { nav: 'communications', commsTab: 'phone', commsCallId: 'call-0' }],
    ['Texter 1', { nav: 'communications', commsTab: 'sms', commsNumber: '+11', commsName: 'Texter 1' }],
  ])('pressing %s asks for the communications view', async (name, detail) => {
    show({ callList: () => HttpResponse.json({ calls: calls(1).map((c) => ({ ...c, contact_name: 'call-0' })) }) });
    await screen.findByText('March 2025');
    const seen: unknown[] = [];
    const listen = (event: Event) => seen.push((event as CustomEvent).detail);
    window.addEventListener(NAVIGATE_EVENT, listen);
    await userEvent.click(screen.getByRole('button', { name: new RegExp(name) }));
    window.removeEventListener(NAVIGATE_EVENT, listen);
    expect(seen).toEqual([detail]);
  });

  it.each([
    [{ callList: down }, "Couldn't load calls.", 'Messages2', true],
    [{ smsThreads: down }, "Couldn't load messages.", 'Messages—', true],
    [{ callList: down, smsThreads: down }, "Couldn't load calls and messages.", 'Messages—', false],
  ])('says which read failed instead of "All clear" (%#)', async (replies, text, messages, someItems) => {
    show(replies);
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(screen.queryByText('All clear — no action items right now')).not.toBeInTheDocument();
    expect(screen.getByText(messages.slice('Messages'.length)).closest('li')).toHaveTextContent(messages);
    expect(screen.queryByRole('list', { name: 'Action items' }) !== null).toBe(someItems);
  });

  it('is all clear when both reads arrived with nothing to do, and empty without the money', async () => {
    show({ smsThreads: () => HttpResponse.json({ threads: [] }), callList: () => HttpResponse.json({ calls: [] }) });
    expect(await screen.findByText('All clear — no action items right now')).toBeInTheDocument();
    view?.unmount();
    view = null;
    asked.length = 0;
    show({ financials: down });
    expect(screen.getByRole('status', { name: 'Loading' })).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByRole('status')).not.toBeInTheDocument());
    expect(asked).toHaveLength(3);
    expect(screen.queryByText('Dashboard')).not.toBeInTheDocument();
    expect(screen.queryByText('Texter 0')).not.toBeInTheDocument();
  });
});
