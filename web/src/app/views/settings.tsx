// Settings as a page (business workspaces); personal workspaces show them in a window over the world.
import { SettingsView } from '../../features/settings/components/settings-view';
import { settingsPanes } from '../settings-panes';

export default function SettingsPage() {
  return <SettingsView panes={settingsPanes} />;
}
