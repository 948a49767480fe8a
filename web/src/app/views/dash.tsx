// A dashboard from the strip.
import type { ShellViewProps } from '../../features/shell/components/app-shell';
import { DashboardPanel } from '../dashboard-panel';

export default function DashView({ dashboardId }: ShellViewProps) {
  return <DashboardPanel dashboardId={dashboardId} />;
}
