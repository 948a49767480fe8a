// The team board stands in the dashboard slot until the card dashboards come;
// a selected member opens its configuration dialog.
import { AgentConfigModal } from '../../features/companion-config/components/agent-config-modal';
import type { ShellViewProps } from '../../features/shell/components/app-shell';
import { TopologyView, type ConfigDialogProps } from '../../features/topology/components/topology-view';

const ConfigDialog = (props: ConfigDialogProps) => <AgentConfigModal {...props} />;

export default function DashboardView({ navigate }: ShellViewProps) {
  return <TopologyView onClose={() => navigate('world')} ConfigDialog={ConfigDialog} />;
}
