import { LeasesView } from '../../features/business/components/leases-view';

export default function PmLeases() {
  return <LeasesView />;
}
