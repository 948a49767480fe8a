// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { formatCents } from '../../../lib/billing/format';
import {
  AMOUNT_MESSAGE,
  bestBadge,
  cardBrand,
  invoiceLabel,
  keptBy,
  packBadge,
  packLabel,
  parseOwnAmount,
  unitWord,
} from './purchase-rules';
import { oneTier, pack, threeTiers } from '../test-doubles';

describe('the own amount', () => {
  it.each([
    ['25', { kind: 'valid', cents: 2500, credits: 2500 }],
    ['$1,000.5', { kind: 'invalid', message: 'The largest top-up is $1,000.' }],
    ['  $25.50 ', { kind: 'valid', cents: 2550, credits: 2550 }],
    ['5', { kind: 'valid', cents: 500 }],
    ['4.99', { kind: 'invalid', message: 'The smallest top-up is $5.' }],
    ['1,000.01', { kind: 'invalid', message: 'The largest top-up is $1,000.' }],
    ['1,00', { kind: 'invalid', message: AMOUNT_MESSAGE }],
    ['25.505', { kind: 'invalid', message: AMOUNT_MESSAGE }],
    ['1,0000', { kind: 'invalid', message: AMOUNT_MESSAGE }],
    ['12a', { kind: 'invalid', message: AMOUNT_MESSAGE }],
    ['$$5', { kind: 'invalid', message: AMOUNT_MESSAGE }],
    ['', { kind: 'empty' }],
    ['$', { kind: 'empty' }],
  ])('"%s" reads as %o', (typed, expected) => {
    expect(parseOwnAmount(typed, oneTier)).toMatchObject(expected);
  });

  it('parses "$1,000.5" to 100,050 cents when the limit allows it', () => {
    expect(parseOwnAmount('$1,000.5', { ...oneTier, max_amount_cents: 200_000 })).toMatchObject({ cents: 100_050 });
  });

  it('uses the rate of the last tier reached, the first below every floor, and none without tiers', () => {
    expect(parseOwnAmount('75', threeTiers)).toEqual({ kind: 'valid', cents: 7500, credits: 8250, bonusPct: 10 });
    expect(parseOwnAmount('100', threeTiers)).toMatchObject({ credits: 12_000, bonusPct: 20 });
    const above = { ...threeTiers, tiers: [{ min_amount_cents: 1000, credits_per_cent: 2 }] };
    expect(parseOwnAmount('5', above)).toMatchObject({ credits: 1000 });
    expect(parseOwnAmount('25', { ...oneTier, tiers: [] })).toMatchObject({ kind: 'valid', credits: 0 });
  });

  it('reads every formatted amount back to its own cents', () => {
    const wide = { ...oneTier, min_amount_cents: 0, max_amount_cents: Number.MAX_SAFE_INTEGER };
    for (let cents = 0; cents < 5_000_000; cents += 997) {
      expect(parseOwnAmount(formatCents(cents), wide)).toMatchObject({ cents });
    }
  });
});

describe('packs', () => {
  it('drops the final "s" of the unit for one credit only', () => {
    expect(unitWord('credits', 1)).toBe('credit');
    expect(unitWord('credits', 2)).toBe('credits');
    expect(unitWord('kudos!', 1)).toBe('kudos!');
  });

  it.each([
    [{ bonus_credits_pct: 12.6 }, '13% more'],
    [{ discount_style: 'price', discount_pct: 20 }, '20% off'],
    [{ discount_style: 'price', bonus_credits_pct: 50 }, null],
    [{}, null],
  ])('badge of %o is %s', (fields, badge) => {
    expect(packBadge(pack(fields))).toBe(badge);
  });

  it('picks the best badge among packs of both styles', () => {
    const packs = [
      pack({ bonus_credits_pct: 10 }),
      pack({ discount_style: 'price', discount_pct: 20 }),
      pack({ bonus_credits_pct: 15 }),
    ];
    expect(bestBadge(packs)).toBe('20% off');
    expect(bestBadge([pack({})])).toBeNull();
  });

  it.each([
    [pack({}), '500 credits for $5.00'],
    [
      pack({ credits: 2200, list_credits: 2000, price: '$20.00', bonus_credits_pct: 10 }),
      '2,200 credits for $20.00, was 2,000 credits',
    ],
    [
      pack({
        credits: 5000,
        price: '$45.00',
        list_price: '$50.00',
        amount_cents: 4500,
        list_amount_cents: 5000,
        discount_style: 'price',
      }),
      '5,000 credits for $45.00, was $50.00',
    ],
    [pack({ credits: 1, list_credits: 1 }), '1 credit for $5.00'],
  ])('labels %o "%s"', (each, label) => {
    expect(packLabel(each, 'credits')).toBe(label);
  });
});

describe('transactions', () => {
  it.each([
    [{ kind: 'other', description: 'Top up' }, 'Credit Top-up', true],
    [{ kind: 'other', description: 'Top-Up' }, 'Credit Top-up', true],
    [{ kind: 'other', description: 'monthly topup' }, 'Credit Top-up', true],
    [{ kind: 'top_up', description: null }, 'Credit Top-up', true],
    [{ kind: 'other', description: 'stop updating' }, 'stop updating', false],
    [{ kind: 'subscription', description: 'Plus plan' }, 'Subscription', false],
    [{ kind: 'other', description: '' }, 'Invoice', false],
  ])('%o reads "%s"', (invoice, label, topUp) => {
    expect(invoiceLabel(invoice)).toBe(label);
    expect(keptBy('top_up', invoice)).toBe(topUp);
    expect(keptBy('subscription', invoice)).toBe(!topUp);
    expect(keptBy('all', invoice)).toBe(true);
  });

  it.each([
    ['VISA', 'visa'],
    ['mastercard', 'mastercard'],
    ['amex', 'amex'],
    ['american_express', 'amex'],
    ['Discover', 'discover'],
    ['unionpay', 'generic'],
    [null, 'generic'],
  ])('brand %s draws the %s card', (brand, picture) => {
    expect(cardBrand(brand)).toBe(picture);
  });
});
