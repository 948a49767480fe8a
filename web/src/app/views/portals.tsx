import { PortalsView } from '../../features/team/components/portals-view';

export default function Portals() {
  return <PortalsView />;
}
