// The team board stands in the dashboard slot until the card dashboards come;
// a selected member opens its configuration dialog, whose Together, Abilities
// and Permissions tabs are the settings' panels, and a user-made companion's
// extra tabs its own settings.
import { AgentConfigModal, type CustomTabsPanel } from '../../features/companion-config/components/agent-config-modal';
import { CustomCompanionTabs } from '../../features/companion-custom/components/custom-companion-tabs';
import { clearVoiceTokenCache } from '../../features/voice/voice-token';
import { AbilitiesPanel } from '../../features/settings/panels/abilities-panel';
import { PermissionsList } from '../../features/settings/panels/permissions-list';
import { TogetherPanel } from '../../features/settings/panels/together-panel';
import type { ShellViewProps } from '../../features/shell/components/app-shell';
import { TopologyView, type ConfigDialogProps } from '../../features/topology/components/topology-view';

const panels = {
  together: () => <TogetherPanel />,
  abilities: () => <AbilitiesPanel />,
  permissions: () => <PermissionsList />,
};
const CustomTabs: CustomTabsPanel = ({ memberId, tab, color }) => (
  <CustomCompanionTabs companionId={memberId} tab={tab} accent={color} />
);
// A saved voice takes effect at the next connect, with a new token.
const ConfigDialog = (props: ConfigDialogProps) => (
  <AgentConfigModal {...props} panels={panels} CustomTabs={CustomTabs} onVoiceSaved={clearVoiceTokenCache} />
);

export default function DashboardView({ navigate }: ShellViewProps) {
  return <TopologyView onClose={() => navigate('world')} ConfigDialog={ConfigDialog} />;
}
