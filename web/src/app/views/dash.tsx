// A dashboard from the strip: a canvas board for a canvas, else its cards as
// a list until the card grid comes, the Calendar cards and calendar blocks
// drawing the calendar widget.
import { CalendarWidget } from '../../features/calendar/components/calendar-widget';
import { useCanvasDashboard } from '../../features/dashboards/canvas/api/canvas';
import { CanvasView } from '../../features/dashboards/canvas/components/canvas-view';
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
  const loaded = useCanvasDashboard(id);
  if (loaded.data?.viewType === 'canvas') return <CanvasView key={id} dashboardId={id} />;
  if (id && loaded.isPending) return <div data-placeholder className="m-6 h-40 animate-pulse rounded-xl" />;
  return (
    <WidgetPiecesProvider pieces={pieces}>
      <InterimDashboard dashboardId={id} />
    </WidgetPiecesProvider>
  );
}
