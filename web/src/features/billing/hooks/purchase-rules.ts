// The rules of buying credits: the unit word, a pack's badge and struck-out
// value, the own amount typed in dollars, and which transactions are top-ups.
import { formatCredits } from '../../../lib/billing/format';

export interface CreditPack {
  readonly id: string;
  readonly credits: number;
  readonly list_credits?: number | null;
  readonly price: string;
  readonly list_price?: string | null;
  readonly amount_cents: number;
  readonly list_amount_cents?: number | null;
  readonly discount_style?: string | null;
  readonly bonus_credits_pct?: number | null;
  readonly discount_pct?: number | null;
  readonly featured?: boolean;
}

export interface Tier {
  readonly min_amount_cents: number;
  readonly credits_per_cent: number;
  readonly bonus_credits_pct?: number | null;
}

export interface CustomAmounts {
  readonly min_amount_cents: number;
  readonly max_amount_cents: number;
  readonly min_price: string;
  readonly max_price: string;
  readonly tiers: readonly Tier[];
}

/** The plural word, without its final "s" for exactly one. */
export function unitWord(unit: string, credits: number): string {
  return credits === 1 && unit.endsWith('s') ? unit.slice(0, -1) : unit;
}

const positive = (value: number | null | undefined): value is number =>
  typeof value === 'number' && Number.isFinite(value) && value > 0;

/** The pack's own figure: its bonus for the bonus style, its price cut otherwise. */
function badgeFigure(pack: CreditPack): { figure: number; text: string } | null {
  if (pack.discount_style === 'bonus_credits') {
    return positive(pack.bonus_credits_pct) && Math.round(pack.bonus_credits_pct) > 0
      ? { figure: pack.bonus_credits_pct, text: `${Math.round(pack.bonus_credits_pct)}% more` }
      : null;
  }
  return positive(pack.discount_pct) && Math.round(pack.discount_pct) > 0
    ? { figure: pack.discount_pct, text: `${Math.round(pack.discount_pct)}% off` }
    : null;
}

export const packBadge = (pack: CreditPack): string | null => badgeFigure(pack)?.text ?? null;

/** The badge of the pack with the highest figure of its own style; none when no pack has one. */
export function bestBadge(packs: readonly CreditPack[]): string | null {
  let best: { figure: number; text: string } | null = null;
  for (const pack of packs) {
    const badge = badgeFigure(pack);
    if (badge && (!best || badge.figure > best.figure)) best = badge;
  }
  return best?.text ?? null;
}

export type WasValue =
  { readonly kind: 'credits'; readonly credits: number } | { readonly kind: 'price'; readonly price: string };

/** What a pack strikes out: the list credits for a bonus, the list price for a cut; else nothing. */
export function wasValue(pack: CreditPack): WasValue | null {
  if (pack.discount_style === 'bonus_credits') {
    return typeof pack.list_credits === 'number' && pack.credits > pack.list_credits
      ? { kind: 'credits', credits: pack.list_credits }
      : null;
  }
  return typeof pack.list_amount_cents === 'number' && pack.amount_cents < pack.list_amount_cents && pack.list_price
    ? { kind: 'price', price: pack.list_price }
    : null;
}

/** "2,200 credits for $20.00, was 2,000 credits". */
export function packLabel(pack: CreditPack, unit: string): string {
  const was = wasValue(pack);
  const base = `${formatCredits(pack.credits)} ${unitWord(unit, pack.credits)} for ${pack.price}`;
  if (!was) return base;
  return was.kind === 'price' ? `${base}, was ${was.price}` : `${base}, was ${formatCredits(was.credits)} ${unit}`;
}

export const AMOUNT_MESSAGE = 'Enter a dollar amount, like 25 or 25.50.';

export type OwnAmount =
  | { readonly kind: 'empty' }
  | { readonly kind: 'invalid'; readonly message: string }
  | { readonly kind: 'valid'; readonly cents: number; readonly credits: number; readonly bonusPct: number };

const GROUPED = /^\d{1,3}(,\d{3})+(\.\d{1,2})?$/;
const PLAIN = /^\d+(\.\d{1,2})?$/;

/** The tier whose floor the cents reach last; the first when none is reached. */
function tierFor(cents: number, tiers: readonly Tier[]): Tier | undefined {
  return tiers.filter((tier) => cents >= tier.min_amount_cents).at(-1) ?? tiers[0];
}

/** Reads a typed dollar amount against the catalogue's limits and tiers. */
export function parseOwnAmount(typed: string, custom: CustomAmounts): OwnAmount {
  let text = typed.trim();
  if (text.startsWith('$')) text = text.slice(1);
  if (text === '') return { kind: 'empty' };
  if (text.includes(',') && !GROUPED.test(text)) return { kind: 'invalid', message: AMOUNT_MESSAGE };
  text = text.replace(/,/g, '');
  if (!PLAIN.test(text)) return { kind: 'invalid', message: AMOUNT_MESSAGE };
  // Whole cents from the text itself, so no binary fraction rounds a typed amount.
  const [dollars = '0', fraction = ''] = text.split('.');
  const cents = Number(dollars) * 100 + Number(fraction.padEnd(2, '0'));
  if (cents < custom.min_amount_cents) {
    return { kind: 'invalid', message: `The smallest top-up is ${custom.min_price}.` };
  }
  if (cents > custom.max_amount_cents) {
    return { kind: 'invalid', message: `The largest top-up is ${custom.max_price}.` };
  }
  const tier = tierFor(cents, custom.tiers);
  return {
    kind: 'valid',
    cents,
    credits: tier ? Math.floor(cents * tier.credits_per_cent) : 0,
    bonusPct: tier && positive(tier.bonus_credits_pct) ? Math.round(tier.bonus_credits_pct) : 0,
  };
}

export interface InvoiceKindFields {
  readonly kind?: string | null;
  readonly description?: string | null;
}

// Whole words only: "stop updating" is no top-up.
const TOP_UP_WORDS = /\btop.?up\b/i;

/** "Credit Top-up", "Subscription", the description, or "Invoice". */
export function invoiceLabel(invoice: InvoiceKindFields): string {
  if (invoice.kind === 'top_up' || TOP_UP_WORDS.test(invoice.description ?? '')) return 'Credit Top-up';
  if (invoice.kind === 'subscription') return 'Subscription';
  return invoice.description || 'Invoice';
}

export type InvoiceFilter = 'all' | 'top_up' | 'subscription';

export function keptBy(filter: InvoiceFilter, invoice: InvoiceKindFields): boolean {
  if (filter === 'all') return true;
  const topUp = invoiceLabel(invoice) === 'Credit Top-up';
  return filter === 'top_up' ? topUp : !topUp;
}

export type CardBrand = 'visa' | 'mastercard' | 'amex' | 'discover' | 'generic';

export function cardBrand(brand: string | null | undefined): CardBrand {
  const lower = (brand ?? '').toLowerCase();
  if (lower === 'visa' || lower === 'mastercard' || lower === 'discover') return lower;
  if (lower === 'amex' || lower === 'american_express') return 'amex';
  return 'generic';
}
