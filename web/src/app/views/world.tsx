import { BusinessDashboardView } from '../../features/business/components/business-dashboard-view';

/** The business home; the personal world is a layer of its own and never shows this view. */
export default function World() {
  return <BusinessDashboardView />;
}
