// The connected calendar and the business contacts, as the interface meets them.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { HOLIDAY_CALENDAR, WORK_CALENDAR } from '../src/handlers/calendar';
import { openEventStream, type SseStream } from './support/sse';
import { startTestStandin, type TestStandin } from './support/standin';

const DAY = 86_400_000;

describe('calendar', () => {
  let t: TestStandin;
  let stream: SseStream | undefined;
  const window = (days = 30): { timeMin: string; timeMax: string; calendarIds?: string[] } => ({
    timeMin: new Date(Date.now() - days * DAY).toISOString(),
    timeMax: new Date(Date.now() + days * DAY).toISOString(),
  });
  const titles = async (range = window()) =>
    ((await t.direct.calendar.listEvents(range)) as { events: { title: string }[] }).events.map((e) => e.title);

  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn('grace@acme.test');
  });
  afterEach(async () => {
    stream?.close();
    stream = undefined;
    await t.close();
  });

  it('lists the business calendars and the events of the window, by calendar when asked', async () => {
    const { calendars } = (await t.direct.calendar.listCalendars()) as { calendars: { id: string; name: string }[] };
    expect(calendars.map((c) => [c.id, c.name])).toEqual([
      [WORK_CALENDAR, 'Work'],
      [HOLIDAY_CALENDAR, 'Holidays'],
    ]);
    expect(await titles()).toEqual(['Team sync', 'Office closed', 'Quarterly review', 'Showing: 12 Elm St']);
    expect(await titles({ ...window(), calendarIds: [HOLIDAY_CALENDAR] })).toEqual(['Office closed']);
    const past = {
      timeMin: new Date(Date.now() - 90 * DAY).toISOString(),
      timeMax: new Date(Date.now() - 60 * DAY).toISOString(),
    };
    expect(await titles(past)).toEqual([]);
  });

  it('creates on the primary calendar, keeps an edited event on its calendar, and announces each change', async () => {
    stream = await openEventStream(t.api.conversations.tenantStreamUrl());
    const body = {
      title: ' Lunch ',
      all_day: false,
      start: '2025-01-06T12:00:00',
      end: '2025-01-06T13:00:00',
      calendar_id: 'primary',
      guests: [],
    };
    const created = (await t.direct.calendar.createEvent(body)) as { id: string; calendar_id: string; title: string };
    expect(created).toMatchObject({ calendar_id: WORK_CALENDAR, title: 'Lunch' });
    const next = await stream.next();
    expect([next?.event, JSON.parse(next!.data)]).toEqual([
      'calendar_changed',
      { action: 'created', event_id: created.id },
    ]);

    const kept = await t.direct.calendar.updateEvent(created.id, {
      ...body,
      title: 'Long lunch',
      calendar_id: 'primary',
    });
    expect(kept).toMatchObject({ title: 'Long lunch', calendar_id: WORK_CALENDAR });
    const moved = await t.direct.calendar.updateEvent(created.id, { ...body, calendar_id: HOLIDAY_CALENDAR });
    expect(moved).toMatchObject({ calendar_id: HOLIDAY_CALENDAR, calendar_name: 'Holidays' });
  });

  it.each([
    ['no title', { title: '  ', start: '2025-01-06' }],
    ['an unreadable start', { title: 'x', start: 'soon' }],
    ['an unknown calendar', { title: 'x', start: '2025-01-06', calendar_id: 'nobody@x.test' }],
  ])('refuses a new event with %s', async (_label, body) => {
    await expect(t.direct.calendar.createEvent(body)).rejects.toMatchObject({ status: 400 });
  });

  it("deletes only from the event's own calendar", async () => {
    await expect(t.direct.calendar.deleteEvent('ev-office-closed', 'primary')).rejects.toMatchObject({ status: 404 });
    await t.direct.calendar.deleteEvent('ev-office-closed', HOLIDAY_CALENDAR);
    expect(await titles()).not.toContain('Office closed');
  });

  it('answers showing requests', async () => {
    expect(await t.direct.calendar.approveEvent('ev-showing-elm')).toMatchObject({ status: 'confirmed' });
    expect(await t.direct.calendar.declineEvent('ev-showing-elm')).toMatchObject({ status: 'declined' });
    await expect(t.direct.calendar.approveEvent('ev-nothing')).rejects.toMatchObject({ status: 404 });
  });

  it('answers 404 while no calendar is connected, and again after a reset', async () => {
    expect((await t.control('/calendar', { method: 'PUT', body: { connected: false } })).status).toBe(200);
    await expect(t.direct.calendar.listCalendars()).rejects.toMatchObject({ status: 404 });
    await expect(t.direct.calendar.listEvents(window())).rejects.toMatchObject({ status: 404 });
    expect((await t.control('/calendar', { method: 'PUT', body: { connected: 'no' } })).status).toBe(400);
    await t.control('/reset', { body: {} });
    await t.signIn('grace@acme.test');
    expect(await titles()).toHaveLength(4);
  });

  it('gives the personal account its own calendar, and syncs', async () => {
    await t.signIn('ada@harbour.test');
    expect(await titles()).toEqual(['Dentist', 'Trip']);
    expect(await t.direct.calendar.sync()).toEqual({ ok: true });
    const journal = (await t.control('/journal?operation=calendar.sync')).body.entries as unknown[];
    expect(journal).toHaveLength(1);
  });
});

describe('business contacts', () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin();
  });
  afterEach(async () => {
    await t.close();
  });

  const names = async (filter: { search?: string; type?: string; limit?: number }) => {
    const answer = (await t.direct.propertyManagement.contacts(filter)) as {
      contacts: { name: string }[];
      total: number;
    };
    return [answer.contacts.map((c) => c.name), answer.total];
  };

  it.each([
    [{ search: 'ELM' }, [['Elm Prospect'], 1]],
    [{ search: '555' }, [['Elm Prospect', 'Oak Tenant', 'Vendor Desk', 'Pine Owner'], 4]],
    [{ search: '@', limit: 2 }, [['Elm Prospect', 'Oak Tenant'], 3]],
    [{ type: 'vendor' }, [['Vendor Desk'], 1]],
    [{ type: 'all', search: 'oak' }, [['Oak Tenant'], 1]],
  ])('matches %j', async (filter, expected) => {
    await t.signIn('grace@acme.test');
    expect(await names(filter)).toEqual(expected);
  });

  it('has none for a personal account', async () => {
    await t.signIn();
    expect(await names({ search: 'elm' })).toEqual([[], 0]);
  });
});
