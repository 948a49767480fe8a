// A dashboard from the strip: its cards as a list until the card grid comes,
// the Calendar cards and calendar blocks drawing the calendar widget.
import { CalendarWidget } from '../../features/calendar/components/calendar-widget';
import { InterimDashboard } from '../../features/dashboards/components/interim-dashboard';
import { ACTIVE_DASHBOARD_KEY } from '../../features/shell/hooks/navigation';
import type { ShellViewProps } from '../../features/shell/components/app-shell';
import { pageStorage } from '../../lib/page/page-storage';
import { WidgetPiecesProvider, type WidgetPieces } from '../../components/widgets/widget-pieces';

const pieces: WidgetPieces = {
  Calendar: ({ config, size }) => <CalendarWidget config={config} size={size} />,
};

export default function DashView({ dashboardId }: ShellViewProps) {
  const id = dashboardId ?? pageStorage.get(ACTIVE_DASHBOARD_KEY);
  return (
    <WidgetPiecesProvider pieces={pieces}>
      <InterimDashboard dashboardId={id} />
    </WidgetPiecesProvider>
  );
}
