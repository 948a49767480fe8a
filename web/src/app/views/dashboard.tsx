// The team board stands in the dashboard slot until the card dashboards come;
// a selected member opens its configuration dialog, whose Permissions tab is
// the settings' permissions list.
import { AgentConfigModal } from '../../features/companion-config/components/agent-config-modal';
import { PermissionsList } from '../../features/settings/panels/permissions-list';
import type { ShellViewProps } from '../../features/shell/components/app-shell';
import { TopologyView, type ConfigDialogProps } from '../../features/topology/components/topology-view';

const panels = { permissions: () => <PermissionsList /> };
const ConfigDialog = (props: ConfigDialogProps) => <AgentConfigModal {...props} panels={panels} />;

export default function DashboardView({ navigate }: ShellViewProps) {
  return <TopologyView onClose={() => navigate('world')} ConfigDialog={ConfigDialog} />;
}
