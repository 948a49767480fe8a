// A dashboard from the strip: its cards as a list until the card grid comes,
// the calendar block drawing the calendar widget.
import { CalendarWidget } from '../../features/calendar/components/calendar-widget';
import { InterimDashboard } from '../../features/dashboards/components/interim-dashboard';
import { ACTIVE_DASHBOARD_KEY } from '../../features/shell/hooks/navigation';
import type { ShellViewProps } from '../../features/shell/components/app-shell';
import { pageStorage } from '../../lib/page/page-storage';

const Calendar = () => <CalendarWidget size="compact" />;

export default function DashView({ dashboardId }: ShellViewProps) {
  const id = dashboardId ?? pageStorage.get(ACTIVE_DASHBOARD_KEY);
  return <InterimDashboard dashboardId={id} Calendar={Calendar} />;
}
