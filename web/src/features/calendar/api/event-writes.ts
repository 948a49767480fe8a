// The view's writes to the calendar.
import { directApi } from '../../../lib/cloud/api';
import type { CalendarEvent } from '../../../lib/calendar/calendar-events';
import type { EventBody } from '../hooks/calendar-rules';

export const createEvent = (body: EventBody) => directApi.calendar.createEvent({ ...body });
export const updateEvent = (eventId: string, body: EventBody) => directApi.calendar.updateEvent(eventId, { ...body });
export const deleteEvent = (event: CalendarEvent) =>
  directApi.calendar.deleteEvent(event.id, event.calendar_id ?? 'primary');
export const answerShowing = (event: CalendarEvent, approve: boolean) =>
  approve ? directApi.calendar.approveEvent(event.id) : directApi.calendar.declineEvent(event.id);
