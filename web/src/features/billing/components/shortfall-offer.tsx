// Under the balance when work in flight needs more credits than there are: a
// priced top-up that covers it, accepted with the card on file.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { ErrorLine, KitButton, hintText, monoCaption } from '../../../components/settings-kit';
import { formatCents, formatCredits } from '../../../lib/billing/format';
import { fonts, palette } from '../../../lib/kit';
import { billingKeys } from '../api/billing-queries';
import {
  acceptOffer,
  offerQuery,
  openCardPortal,
  refusalCode,
  shortfallMillicredits,
  wasAnswered,
} from '../api/credit-purchases';
import { FAILED, UNCONFIRMED } from '../hooks/use-purchase';
import { LoadingLine, ReadFailed } from './card-states';

const UNAVAILABLE = "Billing isn't available on this workspace yet — nothing was charged.";
const NO_CARD = 'Add a card to accept this — it’s never charged without one.';
const EXPIRED = 'That quote expired — getting a fresh one.';
const PORTAL_FAILED = "Couldn't open the payment page — try again.";

export interface ShortfallOfferProps {
  readonly credits: number;
  readonly context: string;
  readonly onAccepted: () => void;
}

export function ShortfallOffer({ credits, context, onAccepted }: ShortfallOfferProps) {
  const client = useQueryClient();
  const offer = useQuery(offerQuery(context, shortfallMillicredits(credits)));
  const [accepting, setAccepting] = useState(false);
  const [line, setLine] = useState<string | null>(null);
  const [needsCard, setNeedsCard] = useState(false);
  const [done, setDone] = useState<string | null>(null);

  const accept = async (offerId: string) => {
    setAccepting(true);
    setLine(null);
    setNeedsCard(false);
    try {
      const answer = await acceptOffer(offerId);
      if (answer.status === 'unavailable' || answer.checkout_url) {
        setLine(UNAVAILABLE);
        return;
      }
      const granted = answer.credits_granted ?? 0;
      setDone(granted > 0 ? `${formatCredits(granted)} credits are on the way.` : 'Done.');
      onAccepted();
    } catch (failure) {
      if (!wasAnswered(failure)) {
        setLine(UNCONFIRMED);
        void client.invalidateQueries({ queryKey: billingKeys.wallet });
      } else if (failure.status === 409 && refusalCode(failure) === 'no_payment_method') {
        setNeedsCard(true);
        setLine(NO_CARD);
      } else if (failure.status === 410) {
        setLine(EXPIRED);
        void offer.refetch();
      } else setLine(FAILED);
    } finally {
      setAccepting(false);
    }
  };

  const addCard = () => {
    openCardPortal().catch(() => setLine(PORTAL_FAILED));
  };

  let body;
  if (done) body = <p style={{ fontSize: 13, fontWeight: 600, color: palette.live }}>{done}</p>;
  else if (offer.isPending || (offer.isFetching && !offer.data)) body = <LoadingLine text="Pricing your options…" />;
  else if (!offer.data) body = <ReadFailed text="Couldn’t price that." onRetry={() => void offer.refetch()} />;
  else if (!offer.data.top_up) body = <ErrorLine text="Couldn’t price that." />;
  else {
    const { id, shortfall_credits: short, top_up: topUp, recommended, recommended_reason: reason } = offer.data;
    body = (
      <>
        <p style={{ fontSize: 13, color: palette.body }}>
          You’re {formatCredits(short)} credits short. Here are two ways to fix it:
        </p>
        <div
          data-offer-choice="top_up"
          className="flex items-center gap-3 rounded-xl p-3"
          style={{ border: `1px solid ${palette.border2}`, background: 'rgba(255,255,255,0.03)' }}
        >
          <div className="min-w-0 flex-1">
            <div className="flex items-center gap-2">
              <span style={monoCaption}>Top up</span>
              {recommended === 'top_up' && (
                <span
                  className="rounded-full px-1.5"
                  style={{
                    fontFamily: fonts.mono,
                    fontSize: 10,
                    fontWeight: 700,
                    color: '#000',
                    background: palette.ember,
                  }}
                >
                  Best pick
                </span>
              )}
            </div>
            <div style={{ fontFamily: fonts.mono, fontSize: 18, fontWeight: 700, color: palette.heading }}>
              {formatCents(topUp.amount_cents)}
            </div>
            <div style={{ ...hintText, fontSize: 11.5 }}>
              {formatCredits(topUp.credits)}
              {topUp.covers_shortfall ? ' credits, one time.' : ' credits — the most this covers right now.'}
            </div>
            {recommended === 'top_up' && reason && <div style={{ ...hintText, fontSize: 11.5 }}>{reason}</div>}
          </div>
          <KitButton tone="primary" small busy={accepting} onClick={() => void accept(id)}>
            Accept
          </KitButton>
        </div>
      </>
    );
  }

  return (
    <div data-shortfall-offer className="flex flex-col gap-2.5">
      {body}
      {line && !done && (
        <div className="flex flex-wrap items-center gap-3">
          <ErrorLine text={line} />
          {needsCard && (
            <KitButton small onClick={addCard}>
              Add a card
            </KitButton>
          )}
        </div>
      )}
    </div>
  );
}
