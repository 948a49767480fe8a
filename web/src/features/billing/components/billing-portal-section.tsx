// The "Plans & invoices" settings section.
import { AutoRechargeCard } from './auto-recharge-card';
import { PaymentMethodCard } from './payment-method-card';
import { TransactionsCard } from './transactions-card';

export function BillingPortalSection() {
  return (
    <div data-billing-portal className="settings-scroll flex h-full flex-col gap-6 overflow-y-auto pr-1.5 pb-4">
      <AutoRechargeCard />
      <PaymentMethodCard />
      <TransactionsCard />
    </div>
  );
}
