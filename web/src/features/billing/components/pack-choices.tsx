// What the purchase dialog offers: the packs as buttons and an amount of the user's own.
import { useState } from 'react';
import { formatCents, formatCredits } from '../../../lib/billing/format';
import { fonts, palette } from '../../../lib/kit';
import { monoCaption } from '../../../components/settings-kit';
import type { CreditCatalogue } from '../api/credit-purchases';
import type { Purchase } from '../hooks/use-purchase';
import {
  packBadge,
  packLabel,
  parseOwnAmount,
  unitWord,
  wasValue,
  type CreditPack,
  type CustomAmounts,
} from '../hooks/purchase-rules';

const struck = { textDecoration: 'line-through', color: palette.muted, fontWeight: 400 } as const;

export const packPurchase = (pack: CreditPack): Purchase => ({
  key: pack.id,
  request: { pack_id: pack.id },
  label: `${formatCredits(pack.credits)} credits`,
  price: formatCents(pack.amount_cents),
});

function PackButton({
  pack,
  unit,
  running,
  onBuy,
}: {
  pack: CreditPack;
  unit: string;
  running: boolean;
  onBuy: () => void;
}) {
  const badge = packBadge(pack);
  const was = wasValue(pack);
  const featured = pack.featured === true;
  return (
    <button
      type="button"
      data-pack={pack.id}
      data-featured={featured || undefined}
      aria-label={packLabel(pack, unit)}
      aria-busy={running || undefined}
      disabled={running}
      onClick={onBuy}
      className="relative flex flex-col items-start gap-1 rounded-xl px-3.5 pt-5 pb-3 text-left transition-transform motion-safe:hover:scale-[1.02] disabled:opacity-60"
      style={{
        background: featured ? 'rgba(255,109,0,0.10)' : 'rgba(255,255,255,0.04)',
        border: `1px solid ${featured ? palette.accent : palette.border2}`,
        boxShadow: featured ? `0 0 22px rgba(255,109,0,0.25)` : undefined,
      }}
    >
      {badge && (
        <span
          data-badge
          className="absolute top-1.5 right-2 rounded-full px-1.5"
          style={{ fontFamily: fonts.mono, fontSize: 10, fontWeight: 700, color: '#000', background: palette.ember }}
        >
          {badge}
        </span>
      )}
      <span className="flex items-baseline gap-1.5">
        <span style={{ fontFamily: fonts.mono, fontSize: 19, fontWeight: 700, color: palette.heading }}>
          {formatCredits(pack.credits)}
        </span>
        {was?.kind === 'credits' && (
          <s style={{ ...struck, fontFamily: fonts.mono, fontSize: 12 }}>{formatCredits(was.credits)}</s>
        )}
      </span>
      <span style={{ ...monoCaption, fontSize: 10.5 }}>{unitWord(unit, pack.credits)}</span>
      <span className="flex items-baseline gap-1.5" style={{ fontSize: 13.5, fontWeight: 600, color: palette.body }}>
        {pack.price}
        {was?.kind === 'price' && <s style={{ ...struck, fontSize: 12 }}>{was.price}</s>}
      </span>
    </button>
  );
}

export function PackButtons({
  catalogue,
  running,
  onBuy,
}: {
  catalogue: CreditCatalogue;
  running: string | null;
  onBuy: (purchase: Purchase) => void;
}) {
  if (catalogue.packs.length === 0) {
    return <p style={{ fontSize: 13, color: palette.muted }}>No top-ups are available right now.</p>;
  }
  return (
    <div role="group" aria-label="Top-up amounts" className="grid grid-cols-3 gap-2.5">
      {catalogue.packs.map((pack) => (
        <PackButton
          key={pack.id}
          pack={pack}
          unit={catalogue.unit}
          running={running === pack.id}
          onBuy={() => onBuy(packPurchase(pack))}
        />
      ))}
    </div>
  );
}

export const OWN = 'own';

export function OwnAmount({
  custom,
  unit,
  running,
  onBuy,
}: {
  custom: CustomAmounts;
  unit: string;
  running: boolean;
  onBuy: (purchase: Purchase) => void;
}) {
  const [typed, setTyped] = useState('');
  const amount = parseOwnAmount(typed, custom);
  const valid = amount.kind === 'valid' ? amount : null;
  const buy = () => {
    if (!valid) return;
    onBuy({ key: OWN, request: { amount_cents: valid.cents }, label: 'Credits', price: formatCents(valid.cents) });
  };
  return (
    <div className="flex flex-col gap-2">
      <span style={monoCaption}>Your own amount</span>
      <div className="flex items-center gap-2">
        <span
          className="flex flex-1 items-center gap-1.5 rounded-[9px] px-3"
          style={{ background: 'rgba(255,255,255,0.03)', border: `1px solid ${palette.border2}` }}
        >
          <span aria-hidden style={{ fontFamily: fonts.mono, color: palette.secondary }}>
            $
          </span>
          <input
            value={typed}
            onChange={(event) => setTyped(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Enter') buy();
            }}
            inputMode="decimal"
            placeholder={custom.min_price.replace(/^\$/, '')}
            aria-label={`Amount to spend, between ${custom.min_price} and ${custom.max_price}`}
            className="w-full bg-transparent py-2 outline-none"
            style={{ fontFamily: fonts.mono, fontSize: 13.5, color: palette.heading }}
          />
        </span>
        <button
          type="button"
          data-own-buy
          disabled={!valid || running}
          aria-busy={running || undefined}
          onClick={buy}
          className="shrink-0 rounded-[9px] px-3.5 py-2 disabled:opacity-50"
          style={{
            background: valid ? palette.gradient : 'rgba(255,255,255,0.06)',
            color: valid ? '#000' : palette.secondary,
            fontSize: 13,
            fontWeight: 600,
          }}
        >
          {valid ? `Buy ${formatCredits(valid.credits)} ${unitWord(unit, valid.credits)}` : 'Enter an amount'}
        </button>
      </div>
      <p
        aria-live="polite"
        data-own-line
        className="min-h-[18px]"
        style={{ fontSize: 12, color: amount.kind === 'invalid' ? palette.amber : palette.muted }}
      >
        {amount.kind === 'invalid' && amount.message}
        {valid && `${formatCredits(valid.credits)} ${unitWord(unit, valid.credits)}`}
        {valid && valid.bonusPct > 0 && ` · includes +${valid.bonusPct}% bonus credits`}
      </p>
    </div>
  );
}
