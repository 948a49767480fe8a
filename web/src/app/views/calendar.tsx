import { CalendarView } from '../../features/calendar/components/calendar-view';

export default function Calendar() {
  return <CalendarView />;
}
