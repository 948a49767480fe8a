// The card on file, drawn by brand, and the way to add or replace it through card entry.
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { ErrorLine, KitButton, SettingsFrame, hintText } from '../../../components/settings-kit';
import { fonts, palette } from '../../../lib/kit';
import { billingKeys, paymentMethodQuery, savePaymentMethod, type PaymentMethod } from '../api/billing-queries';
import { cardBrand } from '../hooks/purchase-rules';
import { CardEntryDialog } from './card-entry-dialog';
import { LoadingLine, ReadFailed } from './card-states';

const SAVE_FAILED = "Couldn't save that card — the old one is still on file.";

function CardPicture({ brand }: { brand: string | null | undefined }) {
  const picture = cardBrand(brand);
  const word = (text: string, color: string = palette.heading) => (
    <span style={{ fontFamily: fonts.sans, fontSize: 10, fontWeight: 800, fontStyle: 'italic', color }}>{text}</span>
  );
  return (
    <span
      data-card-picture={picture}
      aria-hidden
      className="flex shrink-0 items-center justify-center gap-1 rounded-md"
      style={{ width: 46, height: 30, background: 'rgba(255,255,255,0.06)', border: `1px solid ${palette.border2}` }}
    >
      {picture === 'visa' && word('VISA', '#c9d6ff')}
      {picture === 'amex' && word('AMEX', '#7fb6ff')}
      {picture === 'discover' && (
        <>
          {word('DISCOVER')}
          <span className="rounded-full" style={{ width: 5, height: 5, background: '#F58220' }} />
        </>
      )}
      {picture === 'mastercard' && (
        <span className="relative flex" style={{ width: 26, height: 16 }}>
          <span className="absolute rounded-full" style={{ left: 0, width: 16, height: 16, background: '#EB001B' }} />
          <span
            className="absolute rounded-full"
            style={{ left: 10, width: 16, height: 16, background: '#F79E1B', opacity: 0.9 }}
          />
        </span>
      )}
      {picture === 'generic' && (
        <span style={{ width: 28, height: 4, background: 'rgba(255,255,255,0.3)', borderRadius: 2 }} />
      )}
    </span>
  );
}

const brandName = (brand: string | null | undefined) =>
  brand ? `${brand.charAt(0).toUpperCase()}${brand.slice(1)}` : 'Card';

export function PaymentMethodCard() {
  const client = useQueryClient();
  const card = useQuery(paymentMethodQuery());
  const [entering, setEntering] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const save = useMutation({
    mutationFn: savePaymentMethod,
    onSuccess: (saved) => {
      client.setQueryData(paymentMethodQuery().queryKey, saved);
      setEntering(false);
      void client.invalidateQueries({ queryKey: billingKeys.autoRecharge });
    },
    onError: () => {
      setEntering(false);
      setError(SAVE_FAILED);
    },
  });
  const shown: PaymentMethod | null | undefined = card.data;
  let body;
  if (card.isPending || (card.isError && card.isFetching)) body = <LoadingLine />;
  else if (card.isError) body = <ReadFailed text="Couldn't read your card." onRetry={() => void card.refetch()} />;
  else {
    const month = String(shown?.exp_month ?? '').padStart(2, '0');
    body = (
      <div className="flex items-center gap-3">
        <CardPicture brand={shown?.brand} />
        <div className="min-w-0 flex-1">
          <div style={{ fontSize: 13, color: palette.body }}>
            {shown ? `${brandName(shown.brand)} **** ${shown.last4}` : 'No card on file'}
          </div>
          <div style={{ ...hintText, fontSize: 11.5 }}>
            {shown ? `Expiry ${month}/${shown.exp_year}` : 'Add one to subscribe or top up.'}
          </div>
        </div>
        <KitButton
          small
          disabled={save.isPending}
          onClick={() => {
            setError(null);
            setEntering(true);
          }}
        >
          {shown ? 'Change' : 'Add a card'}
        </KitButton>
      </div>
    );
  }
  return (
    <SettingsFrame title="Payment methods">
      <p style={{ ...hintText, fontSize: 11.5 }}>Your payment methods are encrypted &amp; stored securely by Stripe</p>
      {body}
      {error && <ErrorLine text={error} />}
      {entering && (
        <CardEntryDialog
          headline={shown ? 'Replace your card' : 'Add a card'}
          ctaLabel="Save card"
          workingLabel="Saving…"
          busy={save.isPending}
          onCollected={(id) => save.mutate(id)}
          onClose={() => setEntering(false)}
        />
      )}
    </SettingsFrame>
  );
}
