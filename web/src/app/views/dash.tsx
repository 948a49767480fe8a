// A dashboard from the strip.
import { SchemaHostContext } from '../../components/schema-widget/block-kit';
import { ContentPicker } from '../../features/knowledge/components/content-picker';
import type { ShellViewProps } from '../../features/shell/components/app-shell';
import { DashboardPanel } from '../dashboard-panel';

// The document list block inserts what the knowledge base's picker answers.
const hostPieces = { ContentPicker };

export default function DashView({ dashboardId }: ShellViewProps) {
  return (
    <SchemaHostContext value={hostPieces}>
      <DashboardPanel dashboardId={dashboardId} />
    </SchemaHostContext>
  );
}
