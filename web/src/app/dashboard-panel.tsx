// A dashboard, as the shell's dash view and a detached window show it: a
// canvas board for a canvas, else the card grid, with the pieces it takes from
// other features (the Calendar cards and calendar blocks drawing the calendar
// widget; the knowledge base's picker for the document list block and a file
// node's "Insert").
import type { ReactNode } from 'react';
import { SchemaHostContext } from '../components/schema-widget/block-kit';
import { WidgetPiecesProvider, type WidgetPieces } from '../components/widgets/widget-pieces';
import { CalendarWidget } from '../features/calendar/components/calendar-widget';
import { MiniInput } from '../features/chat/components/mini-input';
import { useCanvasDashboard } from '../features/dashboards/canvas/api/canvas';
import { CanvasView } from '../features/dashboards/canvas/components/canvas-view';
import { CustomDashboardView } from '../features/dashboards/components/custom-dashboard-view';
import { useDashboardId } from '../features/dashboards/hooks/use-dashboard-id';
import { ContentPicker } from '../features/knowledge/components/content-picker';

const pieces: WidgetPieces = {
  Calendar: ({ config, size }) => <CalendarWidget config={config} size={size} />,
};

const hostPieces = { ContentPicker };

function WithHostPieces({ children }: { readonly children: ReactNode }) {
  return <SchemaHostContext value={hostPieces}>{children}</SchemaHostContext>;
}

/** `dashboardId` ahead of the stored one. */
export function DashboardPanel({ dashboardId }: { readonly dashboardId?: string }) {
  return (
    <WithHostPieces>
      <Dashboard dashboardId={dashboardId} />
    </WithHostPieces>
  );
}

/** A canvas in a window of its own. */
export function CanvasPanel({ dashboardId }: { readonly dashboardId: string | null }) {
  return (
    <WithHostPieces>
      <CanvasView dashboardId={dashboardId} />
    </WithHostPieces>
  );
}

function Dashboard({ dashboardId }: { readonly dashboardId?: string }) {
  const id = useDashboardId(dashboardId);
  const loaded = useCanvasDashboard(id);
  if (loaded.data?.viewType === 'canvas') return <CanvasView key={id} dashboardId={id} />;
  if (id && loaded.isPending) return <div data-placeholder className="m-6 h-40 animate-pulse rounded-xl" />;
  return (
    <WidgetPiecesProvider pieces={pieces}>
      <CustomDashboardView dashboardId={dashboardId} MiniInput={MiniInput} />
    </WidgetPiecesProvider>
  );
}
