import { CommunicationsView } from '../../features/communications/components/communications-view';

export default function Communications() {
  return <CommunicationsView />;
}
