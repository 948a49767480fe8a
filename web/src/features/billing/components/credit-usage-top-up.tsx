// "Top up" in the credit usage header: the best deal as a chip, and the purchase dialog behind it.
import { useQuery } from '@tanstack/react-query';
import { Sparkles } from 'lucide-react';
import { useState } from 'react';
import { fonts, palette } from '../../../lib/kit';
import { creditPacksQuery } from '../api/credit-purchases';
import { bestBadge } from '../hooks/purchase-rules';
import { PurchaseDialog } from './purchase-dialog';

export function CreditUsageTopUp() {
  const catalogue = useQuery(creditPacksQuery());
  const [open, setOpen] = useState(false);
  // Only the first read hides it: a read again after a failure counts as pending too.
  if (catalogue.dataUpdatedAt === 0 && catalogue.errorUpdatedAt === 0) return null;
  const chip = catalogue.data ? bestBadge(catalogue.data.packs) : null;
  return (
    <>
      <button
        type="button"
        data-top-up
        aria-label={chip ? `Top up — ${chip}` : 'Top up'}
        onClick={() => setOpen(true)}
        className="flex shrink-0 items-center gap-1.5 rounded-full py-1.5 pr-1.5 pl-3 transition-transform motion-safe:hover:scale-[1.03]"
        style={{
          background: palette.gradient,
          color: '#000',
          fontFamily: fonts.sans,
          fontSize: 13,
          fontWeight: 600,
          paddingRight: chip ? 6 : 12,
        }}
      >
        <Sparkles size={14} aria-hidden />
        Top up
        {chip && (
          <span
            aria-hidden
            className="rounded-full px-2 py-0.5"
            style={{
              fontFamily: fonts.mono,
              fontSize: 10.5,
              fontWeight: 700,
              background: 'rgba(0,0,0,0.78)',
              color: palette.soft,
            }}
          >
            {chip}
          </span>
        )}
      </button>
      {open && <PurchaseDialog onClose={() => setOpen(false)} />}
    </>
  );
}
