import { AutomationsView } from '../../features/automations/components/automations-view';

export default function Automations() {
  return <AutomationsView />;
}
