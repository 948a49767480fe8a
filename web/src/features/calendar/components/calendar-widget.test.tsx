const previousZone = process.env.TZ;
process.env.TZ = 'America/New_York';

import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterAll, beforeEach, describe, expect, it } from 'vitest';
import { CALENDAR_CHANGED_EVENT, type CalendarEvent } from '../../../lib/calendar/calendar-events';
import { SESSION_TOKEN_KEY } from '../../../lib/page/page-storage';
import { at, cloud } from '../../../test/cloud';
import { ManualClock, memoryStorage } from '../../../test/fakes';
import { SYNC_EVERY_MS } from '../hooks/use-widget-events';
import { VIEW_KEY } from '../hooks/widget-rules';
import { CalendarWidget } from './calendar-widget';

afterAll(() => {
  process.env.TZ = previousZone;
});

const EVENTS: CalendarEvent[] = [
  { id: 'dentist', title: 'Dentist', start: '2025-01-15T09:00:00', end: '2025-01-15T09:30:00' },
  { id: 'trip', title: 'Trip', start: '2025-01-16', is_all_day: true },
];

/** Answers the events and records each request as "METHOD path?query". */
function serve(events: () => readonly CalendarEvent[] = () => EVENTS): string[] {
  const sent: string[] = [];
  const note = (request: Request) => {
    const url = new URL(request.url);
    sent.push(`${request.method} ${url.pathname.replace(/^.*\/api/, '')}${url.search}`);
  };
  cloud.use(
    http.get(at('/calendar/events'), ({ request }) => {
      note(request);
      return HttpResponse.json({ events: events() });
    }),
    http.post(at('/calendar/sync'), ({ request }) => {
      note(request);
      return HttpResponse.json({ ok: true });
    }),
  );
  return sent;
}

let clock: ManualClock;
beforeEach(() => {
  clock = new ManualClock();
  clock.time = new Date(2025, 0, 15, 12, 0).getTime();
});

function show(storage = memoryStorage(), size = 'regular') {
  render(<CalendarWidget size={size} clock={clock} storage={storage} />);
  return storage;
}

describe('the calendar widget', () => {
  it('reads the month widened by a week each side, and lists today’s events', async () => {
    const sent = serve();
    show();
    expect(screen.getByRole('status')).toBeInTheDocument();
    expect(await screen.findByText('Dentist')).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'JANUARY 2025' })).toBeInTheDocument();
    const query = new URLSearchParams(sent[0]?.split('?')[1]);
    expect(new Date(query.get('time_min') ?? '')).toEqual(new Date(2024, 11, 25));
    expect(new Date(query.get('time_max') ?? '')).toEqual(new Date(2025, 1, 8));
    expect(screen.getByText('Today', { selector: 'div' })).toBeInTheDocument();
    expect(screen.getByText('9:00 AM - 9:30 AM')).toBeInTheDocument();
  });

  it('syncs then reads every five minutes while signed in, and reads on a change', async () => {
    const sent = serve();
    show(memoryStorage({ [SESSION_TOKEN_KEY]: 'jwt' }));
    await screen.findByText('Dentist');
    sent.length = 0;
    act(() => clock.advance(SYNC_EVERY_MS - 1));
    expect(sent).toEqual([]);
    act(() => clock.advance(1));
    await waitFor(() =>
      expect(sent.map((s) => s.split('?')[0])).toEqual(['POST /calendar/sync', 'GET /calendar/events']),
    );
    act(() => void window.dispatchEvent(new Event(CALENDAR_CHANGED_EVENT)));
    await waitFor(() => expect(sent).toHaveLength(3));
  });

  it('asks nothing on the timer without a stored sign-in', async () => {
    const sent = serve();
    show();
    await screen.findByText('Dentist');
    act(() => clock.advance(2 * SYNC_EVERY_MS));
    await act(async () => {});
    expect(sent).toHaveLength(1);
  });

  it('moves through the views by keyboard, wrapping, and remembers the choice', async () => {
    serve();
    const storage = show();
    await screen.findByText('Dentist');
    const group = screen.getByRole('radiogroup', { name: 'Calendar view' });
    within(group).getByRole('radio', { name: 'Month' }).focus();
    await userEvent.keyboard('{ArrowRight}');
    expect(within(group).getByRole('radio', { name: 'Week' })).toHaveFocus();
    expect(within(group).getByRole('radio', { name: 'Week' })).toHaveAttribute('aria-checked', 'true');
    expect(storage.get(VIEW_KEY)).toBe('week');
    expect(screen.getByRole('heading', { name: 'JAN 12 – 18, 2025' })).toBeInTheDocument();
    await userEvent.keyboard('{ArrowLeft}{ArrowLeft}');
    expect(within(group).getByRole('radio', { name: 'Day' })).toHaveFocus();
    await userEvent.keyboard('{Home}');
    expect(storage.get(VIEW_KEY)).toBe('month');
    await userEvent.keyboard('{End}');
    expect(storage.get(VIEW_KEY)).toBe('day');
    expect(screen.getByText('1 event')).toBeInTheDocument();
  });

  it('enables "Today" only while today is out of view, and reads the new range', async () => {
    const sent = serve();
    show(memoryStorage({ [VIEW_KEY]: 'week' }));
    await screen.findByTitle('Dentist · 9:00 AM');
    const today = screen.getByRole('button', { name: 'Jump to today' });
    expect(today).toBeDisabled();
    await userEvent.click(screen.getByRole('button', { name: 'Next Week' }));
    expect(today).toBeEnabled();
    await waitFor(() => expect(sent).toHaveLength(2));
    expect(new Date(new URLSearchParams(sent[1]?.split('?')[1]).get('time_min') ?? '')).toEqual(new Date(2025, 0, 12));
    await userEvent.click(today);
    expect(today).toBeDisabled();
    expect(screen.getByRole('heading', { name: 'JAN 12 – 18, 2025' })).toBeInTheDocument();
  });

  it('opens a day from the week header', async () => {
    serve();
    show(memoryStorage({ [VIEW_KEY]: 'week' }), 'compact');
    await userEvent.click(await screen.findByTitle('Open Thursday 16 in day view'));
    expect(screen.getByRole('heading', { name: 'THURSDAY, JAN 16' })).toBeInTheDocument();
    expect(screen.getByText('1 event · 1 all day')).toBeInTheDocument();
    expect(screen.getByText('Trip · All day')).toBeInTheDocument();
  });

  it('says why when the first read fails, and keeps the events when a later one does', async () => {
    let fail = true;
    cloud.use(
      http.get(at('/calendar/events'), () =>
        fail
          ? HttpResponse.json({ detail: 'Calendar is busy.' }, { status: 503 })
          : HttpResponse.json({ events: EVENTS }),
      ),
    );
    show();
    expect(await screen.findByText('Calendar is busy.')).toBeInTheDocument();
    fail = false;
    act(() => void window.dispatchEvent(new Event(CALENDAR_CHANGED_EVENT)));
    expect(await screen.findByText('Dentist')).toBeInTheDocument();
    fail = true;
    act(() => void window.dispatchEvent(new Event(CALENDAR_CHANGED_EVENT)));
    await act(async () => {});
    expect(screen.getByText('Dentist')).toBeInTheDocument();
  });

  it('shows the empty line of an account with no events', async () => {
    serve(() => []);
    show();
    expect(await screen.findByText('Connect a calendar via the integration button')).toBeInTheDocument();
  });
});
