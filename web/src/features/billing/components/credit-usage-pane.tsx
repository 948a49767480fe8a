// The "Credit usage" settings section: the balance, spending by day, and what it bought.
import type { Clock } from '../../../lib/clock';
import { BalanceCard, type ShortfallSlot } from './balance-card';
import { FinishedWorkCard } from './finished-work-card';
import { UsageCard } from './usage-card';

export interface CreditUsagePaneProps {
  readonly Shortfall?: ShortfallSlot;
  readonly clock?: Clock;
}

export function CreditUsagePane({ Shortfall, clock }: CreditUsagePaneProps) {
  return (
    <div data-credit-usage className="settings-scroll flex h-full flex-col gap-6 overflow-y-auto pr-1.5 pb-4">
      <BalanceCard Shortfall={Shortfall} />
      <UsageCard clock={clock} />
      <FinishedWorkCard />
    </div>
  );
}
