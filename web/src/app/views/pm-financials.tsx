import { FinancialsView } from '../../features/business/components/financials-view';

export default function PmFinancials() {
  return <FinancialsView />;
}
