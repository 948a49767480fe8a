// The team board stands in the dashboard slot until the card dashboards come.
import { TopologyView } from '../../features/topology/components/topology-view';
import type { ShellViewProps } from '../../features/shell/components/app-shell';

export default function DashboardView({ navigate }: ShellViewProps) {
  return <TopologyView onClose={() => navigate('world')} />;
}
