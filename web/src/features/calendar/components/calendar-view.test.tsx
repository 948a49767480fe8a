import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { CALENDAR_CHANGED_EVENT, type CalendarEvent } from '../../../lib/calendar/calendar-events';
import { NAVIGATE_EVENT } from '../../../lib/page/navigate';
import { at, cloud } from '../../../test/cloud';
import { ManualClock, memoryStorage } from '../../../test/fakes';
import { TEST_CALENDARS } from '../api/cloud-handlers';
import { ENABLED_KEY } from '../hooks/calendar-rules';
import { CalendarView } from './calendar-view';

const [WORK, HOLIDAYS] = TEST_CALENDARS.map((c) => c.id) as [string, string];

const EVENTS: CalendarEvent[] = [
  {
    id: 'ev-sync',
    title: 'Team sync',
    start: '2025-01-06T10:00:00',
    end: '2025-01-06T10:30:00',
    calendar_id: WORK,
    calendar_name: 'Work',
  },
  {
    id: 'ev-closed',
    title: 'Office closed',
    start: '2025-01-06',
    end: '2025-01-07',
    is_all_day: true,
    calendar_id: HOLIDAYS,
    calendar_name: 'Holidays',
  },
  {
    id: 'ev-showing',
    title: 'Showing: 12 Elm St',
    start: '2025-01-06T15:00:00',
    end: '2025-01-06T15:30:00',
    status: 'requested',
    calendar_id: WORK,
    guest_name: 'Elm Prospect',
    guest_phone: '+16015551234',
  },
];

interface Sent {
  readonly method: string;
  readonly path: string;
  readonly query: URLSearchParams;
  /** The query as sent, for what encoding reached the wire. */
  readonly raw: string;
  readonly body: unknown;
}

/** Serves the events and records every calendar request. */
function serveCalendar(events: () => readonly CalendarEvent[] = () => EVENTS): Sent[] {
  const sent: Sent[] = [];
  const record = async (request: Request) => {
    const url = new URL(request.url);
    const text = request.method === 'GET' ? '' : await request.text();
    sent.push({
      method: request.method,
      path: url.pathname.replace(/^.*\/api/, ''),
      query: url.searchParams,
      raw: url.search,
      body: text ? JSON.parse(text) : null,
    });
  };
  cloud.use(
    http.get(at('/calendar/events'), async ({ request }) => {
      await record(request);
      return HttpResponse.json({ events: events() });
    }),
    http.all(at('/calendar/events*'), async ({ request }) => {
      await record(request);
      return request.method === 'DELETE' ? new HttpResponse(null, { status: 204 }) : HttpResponse.json({ id: 'x' });
    }),
  );
  return sent;
}

const reads = (sent: Sent[]) => sent.filter((s) => s.method === 'GET');

let clock: ManualClock;
beforeEach(() => {
  clock = new ManualClock();
  clock.time = new Date(2025, 0, 6, 12, 0).getTime();
});

function show(storage = memoryStorage()) {
  render(<CalendarView clock={clock} storage={storage} />);
  return storage;
}

const day = () => screen.getByRole('region', { name: 'Day' });

describe('reading the calendar', () => {
  it('reads every calendar without naming them, then only the enabled ones once one is cleared', async () => {
    const sent = serveCalendar();
    const storage = show();
    expect(await within(day()).findByText('Team sync')).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Monday, Jan 6' })).toBeInTheDocument();
    expect(screen.getByRole('gridcell', { name: 'January 6, 3 events' })).toBeInTheDocument();
    expect(reads(sent)).toHaveLength(1);
    expect(reads(sent)[0]?.query.has('calendar_ids')).toBe(false);
    expect(new Date(reads(sent)[0]?.query.get('time_min') ?? '').getTime()).toBe(clock.time - 30 * 86_400_000);

    await userEvent.click(screen.getByRole('button', { name: 'All (2)' }));
    await userEvent.click(screen.getByRole('menuitemcheckbox', { name: 'Holidays' }));
    await waitFor(() => expect(reads(sent)).toHaveLength(2));
    expect(reads(sent)[1]?.raw).toContain(`calendar_ids=${encodeURIComponent(WORK)}`);
    expect(storage.get(ENABLED_KEY)).toBe(JSON.stringify([WORK]));
    expect(within(day()).queryByText('Office closed')).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: '1/2' })).toBeInTheDocument();

    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('menu', { name: 'Calendars' })).not.toBeInTheDocument();
  });

  it('says a failed read failed and keeps the events it had', async () => {
    let fail = false;
    serveCalendar();
    cloud.use(
      http.get(at('/calendar/events'), () =>
        fail
          ? HttpResponse.json({ detail: 'Calendar is busy.' }, { status: 503 })
          : HttpResponse.json({ events: EVENTS }),
      ),
    );
    show();
    await within(day()).findByText('Team sync');
    fail = true;
    act(() => void window.dispatchEvent(new Event(CALENDAR_CHANGED_EVENT)));
    expect(await screen.findByRole('alert')).toHaveTextContent('Calendar is busy.');
    expect(within(day()).getByText('Team sync')).toBeInTheDocument();
  });

  it('turns into the notice when no calendar is connected, reads no events, and leads to Integrations', async () => {
    const sent = serveCalendar();
    cloud.use(
      http.get(at('/calendar/calendars'), () => HttpResponse.json({ detail: 'Not connected' }, { status: 404 })),
    );
    const asked: unknown[] = [];
    const onNavigate = (event: Event) => asked.push((event as CustomEvent).detail);
    window.addEventListener(NAVIGATE_EVENT, onNavigate);
    show();
    await userEvent.click(await screen.findByRole('button', { name: 'Open Integrations' }));
    window.removeEventListener(NAVIGATE_EVENT, onNavigate);
    expect(screen.getByText('Google Calendar Not Connected')).toBeInTheDocument();
    expect(asked).toEqual([{ nav: 'integrations' }]);
    act(() => void window.dispatchEvent(new Event(CALENDAR_CHANGED_EVENT)));
    expect(sent).toEqual([]);
  });

  it('says in the menu why the calendars could not be read', async () => {
    serveCalendar();
    cloud.use(
      http.get(at('/calendar/calendars'), () => HttpResponse.json({ detail: 'Calendar is busy.' }, { status: 500 })),
    );
    show();
    await userEvent.click(await screen.findByRole('button', { name: 'Calendars' }));
    expect(within(screen.getByRole('menu', { name: 'Calendars' })).getByText('Calendar is busy.')).toBeInTheDocument();
  });
});

describe('writing events', () => {
  afterEach(() => {
    window.innerWidth = 1024;
  });

  it('creates an event on the selected day at 9 to 10, then reads again', async () => {
    const sent = serveCalendar();
    show();
    await within(day()).findByText('Team sync');
    await userEvent.click(screen.getByRole('gridcell', { name: 'January 8' }));
    await userEvent.click(screen.getByRole('button', { name: 'New event' }));
    const dialog = screen.getByRole('dialog', { name: 'New Event' });
    expect(within(dialog).getByRole('button', { name: 'Create' })).toBeDisabled();
    await userEvent.type(within(dialog).getByPlaceholderText('Event title...'), ' Viewing ');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Create' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(sent.find((s) => s.method === 'POST')?.body).toEqual({
      title: 'Viewing',
      all_day: false,
      location: '',
      description: '',
      calendar_id: WORK,
      guests: [],
      start: '2025-01-08T09:00:00',
      end: '2025-01-08T10:00:00',
    });
    await waitFor(() => expect(reads(sent)).toHaveLength(2));
  });

  it('saves an edit to the event’s own calendar whatever the selector says', async () => {
    const sent = serveCalendar();
    show();
    await userEvent.click(await within(day()).findByText('Office closed'));
    await userEvent.click(
      within(screen.getByRole('dialog', { name: 'Event Details' })).getByRole('button', { name: 'Edit' }),
    );
    const dialog = screen.getByRole('dialog', { name: 'Edit Event' });
    await userEvent.selectOptions(within(dialog).getByLabelText('Calendar'), 'Work (Primary)');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(sent.find((s) => s.method === 'PUT')).toBeDefined());
    expect(sent.find((s) => s.method === 'PUT')).toMatchObject({
      path: '/calendar/events/ev-closed',
      body: { calendar_id: HOLIDAYS, all_day: true, start: '2025-01-06', end: '2025-01-07' },
    });
  });

  it('deletes from the event’s calendar, encoded', async () => {
    const sent = serveCalendar();
    show();
    await userEvent.click(await within(day()).findByText('Office closed'));
    await userEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    const deleted = sent.find((s) => s.method === 'DELETE');
    expect(deleted?.raw).toBe(`?calendar_id=${encodeURIComponent(HOLIDAYS)}`);
    expect(deleted?.raw).toContain('%23');
  });

  it('keeps a showing request open with the cloud’s sentence when approving fails', async () => {
    serveCalendar();
    cloud.use(
      http.post(at('/calendar/events/ev-showing/approve'), () =>
        HttpResponse.json({ detail: 'The prospect withdrew.' }, { status: 409 }),
      ),
    );
    show();
    await userEvent.click(await within(day()).findByText('Showing: 12 Elm St'));
    const dialog = screen.getByRole('dialog', { name: 'Showing Request' });
    expect(within(dialog).getByText('Prospect Details')).toBeInTheDocument();
    expect(within(dialog).getByText('+16015551234')).toBeInTheDocument();
    await userEvent.click(within(dialog).getByRole('button', { name: 'Approve' }));
    expect(await within(dialog).findByRole('alert')).toHaveTextContent('The prospect withdrew.');
    expect(screen.getByRole('dialog', { name: 'Showing Request' })).toBeInTheDocument();
  });

  it('adds guests from contact suggestions or a typed address, once each', async () => {
    serveCalendar();
    const searches: string[] = [];
    cloud.use(
      http.get(at('/modules/property_management/contacts'), ({ request }) => {
        searches.push(new URL(request.url).search);
        return HttpResponse.json({
          contacts: [
            { id: 'c1', name: 'Elm Prospect', email: 'prospect@elm.test' },
            { id: 'c2', name: 'Vendor Desk', email: null },
          ],
        });
      }),
    );
    show();
    await within(day()).findByText('Team sync');
    await userEvent.click(screen.getByRole('button', { name: 'New event' }));
    const guests = screen.getByRole('textbox', { name: 'Guests' });
    await userEvent.type(guests, 'e');
    act(() => clock.advance(500));
    expect(searches).toEqual([]);
    await userEvent.type(guests, 'l');
    act(() => clock.advance(199));
    expect(searches).toEqual([]);
    act(() => clock.advance(1));
    const list = await screen.findByRole('listbox', { name: 'Contacts' });
    expect(searches).toEqual(['?search=el&limit=8']);
    expect(within(list).queryByText('Vendor Desk')).not.toBeInTheDocument();
    await userEvent.click(within(list).getByText('Elm Prospect'));
    const chips = screen.getByRole('list', { name: 'Guest list' });
    expect(within(chips).getByText('Elm Prospect')).toBeInTheDocument();

    await userEvent.type(guests, 'bob{Enter}');
    expect(within(chips).getAllByRole('listitem')).toHaveLength(1);
    await userEvent.clear(guests);
    await userEvent.type(guests, 'bob@x.io{Enter}');
    await userEvent.type(guests, 'BOB@x.io{Enter}');
    expect(within(chips).getAllByRole('listitem')).toHaveLength(2);
  });

  it('takes the narrow layout below 640 pixels: initials, dots, and swipes between months', async () => {
    window.innerWidth = 500;
    serveCalendar();
    show();
    await within(day()).findByText('Team sync');
    expect(screen.getAllByRole('columnheader').map((h) => h.textContent)).toEqual(['S', 'M', 'T', 'W', 'T', 'F', 'S']);
    expect(screen.queryByRole('button', { name: 'Next month' })).not.toBeInTheDocument();
    const grid = screen.getByRole('grid', { name: 'Month' });
    fireEvent.pointerDown(grid, { clientX: 300 });
    fireEvent.pointerUp(grid, { clientX: 200 });
    expect(screen.getByRole('heading', { name: 'February 2025' })).toBeInTheDocument();
    fireEvent.pointerDown(grid, { clientX: 100 });
    fireEvent.pointerUp(grid, { clientX: 140 });
    expect(screen.getByRole('heading', { name: 'February 2025' })).toBeInTheDocument();
    fireEvent.pointerDown(grid, { clientX: 100 });
    fireEvent.pointerUp(grid, { clientX: 260 });
    expect(screen.getByRole('heading', { name: 'January 2025' })).toBeInTheDocument();
  });
});
