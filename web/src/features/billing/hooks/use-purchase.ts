// One opening of the purchase dialog: which purchase runs, its outcome, and the
// purchase waiting for a card. Unmounting drops all of it; an answer that
// arrives later still refreshes what it changed.
import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import { formatCredits } from '../../../lib/billing/format';
import { BILLING_KEY, billingKeys, invoicesQuery } from '../api/billing-queries';
import { buyCredits, wasAnswered, type PurchaseRequest } from '../api/credit-purchases';

export const DECLINED = 'That card was declined — nothing was charged. Try another card.';
export const NOT_COMPLETED = "Couldn't complete that — nothing was charged. Try another card.";
export const FAILED = "Couldn't complete that — nothing was charged. Try again.";
/** No answer at all: the charge may have gone through, so nothing is promised. */
export const UNCONFIRMED = "Couldn't confirm that purchase — check Transactions before trying again.";

export interface Purchase {
  /** Which button started it: a pack id, or "own" for the typed amount. */
  readonly key: string;
  readonly request: PurchaseRequest;
  /** The card entry's headline and price line. */
  readonly label: string;
  readonly price: string;
}

export interface PurchaseFlow {
  readonly running: string | null;
  readonly error: string | null;
  readonly success: string | null;
  readonly waitingForCard: Purchase | null;
  readonly buy: (purchase: Purchase, paymentMethodId?: string) => Promise<void>;
  readonly dropCard: () => void;
}

export function usePurchase(): PurchaseFlow {
  const client = useQueryClient();
  const [running, setRunning] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [success, setSuccess] = useState<string | null>(null);
  const [waitingForCard, setWaitingForCard] = useState<Purchase | null>(null);
  const open = useRef(true);
  useEffect(() => {
    open.current = true;
    return () => {
      open.current = false;
    };
  }, []);

  const buy = async (purchase: Purchase, paymentMethodId?: string) => {
    setRunning(purchase.key);
    setError(null);
    setSuccess(null);
    try {
      const answer = await buyCredits(purchase.request, paymentMethodId);
      if (answer.status === 'granted') void client.invalidateQueries({ queryKey: BILLING_KEY });
      if (!open.current) return;
      if (answer.status === 'needs_payment_method') setWaitingForCard(purchase);
      else if (answer.status === 'granted') {
        setWaitingForCard(null);
        if (typeof answer.credits === 'number')
          setSuccess(`${formatCredits(answer.credits)} credits landed — you're set.`);
      } else setError(answer.status === 'declined' ? DECLINED : NOT_COMPLETED);
    } catch (failure) {
      if (!wasAnswered(failure)) {
        void client.invalidateQueries({ queryKey: billingKeys.wallet });
        void client.invalidateQueries({ queryKey: invoicesQuery().queryKey });
      }
      if (open.current) setError(wasAnswered(failure) ? FAILED : UNCONFIRMED);
    } finally {
      if (open.current) setRunning(null);
    }
  };

  return { running, error, success, waitingForCard, buy, dropCard: () => setWaitingForCard(null) };
}
