// The cloud as the calendar's tests meet it unless a test says otherwise: two
// calendars, no events, no contacts.
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../lib/cloud/cloud-client';
import type { CalendarInfo } from '../../../lib/calendar/calendar-events';

export const TEST_CALENDARS: readonly CalendarInfo[] = [
  { id: 'work@acme.test', name: 'Work', color: '#0b8043', is_primary: true },
  { id: 'holiday#x@group.test', name: 'Holidays', color: '#d50000', is_primary: false },
];

export const handlers = [
  http.get(`${API_BASE}/calendar/calendars`, () => HttpResponse.json({ calendars: TEST_CALENDARS })),
  http.get(`${API_BASE}/calendar/events`, () => HttpResponse.json({ events: [] })),
  http.post(`${API_BASE}/calendar/sync`, () => HttpResponse.json({ ok: true })),
  http.get(`${API_BASE}/modules/property_management/contacts`, () => HttpResponse.json({ contacts: [], total: 0 })),
];
