import { WorkOrdersView } from '../../features/business/components/work-orders-view';

export default function PmWorkOrders() {
  return <WorkOrdersView />;
}
