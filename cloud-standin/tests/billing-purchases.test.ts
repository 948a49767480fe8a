// Buying credits from the stand-in: packs and own amounts, the card kept on file, offers and invoices.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

describe('buying credits', () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin({ now: () => Date.parse('2026-03-10T12:00:00Z') });
    await t.signIn();
  });
  afterEach(async () => {
    await t.close();
  });

  type Invoices = {
    invoices: { id: string; kind: string; description: string; credits: number; invoice_pdf: string }[];
  };
  const wallet = async () =>
    (await t.direct.credits.wallet()) as {
      total_credits: number;
      buckets: { purchased: { remaining_credits: number } };
    };

  it('offers three packs and own amounts from $5 to $1,000 in three tiers', async () => {
    const catalogue = (await t.direct.credits.packs()) as {
      unit: string;
      packs: { id: string; credits: number; featured: boolean }[];
      custom: { min_price: string; max_price: string; tiers: unknown[] };
    };
    expect(catalogue.unit).toBe('credits');
    expect(catalogue.packs.map((p) => [p.id, p.credits, p.featured])).toEqual([
      ['p500', 500, false],
      ['p2200', 2200, true],
      ['p5000', 5000, false],
    ]);
    expect(catalogue.custom).toMatchObject({ min_price: '$5', max_price: '$1,000' });
    expect(catalogue.custom.tiers).toHaveLength(3);
  });

  it('asks for a card first, then grants the pack with it, keeps the card and adds a paid top-up invoice', async () => {
    expect(await t.api.billing.creditsTopUp({ pack_id: 'p500', embedded: true })).toEqual({
      status: 'needs_payment_method',
    });
    expect((await wallet()).total_credits).toBe(880);
    expect(await t.api.billing.creditsTopUp({ pack_id: 'p500', embedded: true, payment_method_id: 'pm_1' })).toEqual({
      status: 'granted',
      credits: 500,
    });
    const after = await wallet();
    expect(after.total_credits).toBe(1380);
    expect(after.buckets.purchased.remaining_credits).toBe(1000);
    expect(await t.api.billing.getCosts(1)).toMatchObject({ balance_credits: 1380 });
    const { invoices } = (await t.direct.credits.invoices(12)) as Invoices;
    expect(invoices[0]).toMatchObject({ kind: 'top_up', credits: 500 });
    // With the card on file the next purchase needs none.
    expect(await t.api.billing.creditsTopUp({ amount_cents: 7500, embedded: true })).toEqual({
      status: 'granted',
      credits: 8250,
    });
  });

  it.each([
    [{ amount_cents: 499 }, 400],
    [{ amount_cents: 100_001 }, 400],
    [{ pack_id: 'p9' }, 404],
  ])('refuses %o', async (body, status) => {
    await expect(
      t.api.billing.creditsTopUp({ ...body, embedded: true, payment_method_id: 'pm_1' }),
    ).rejects.toMatchObject({
      status,
    });
  });

  it('answers the status set for the next purchase once, and grants nothing then', async () => {
    await t.control('/billing/top-up-next', { body: { status: 'declined' } });
    const buy = () => t.api.billing.creditsTopUp({ pack_id: 'p500', embedded: true, payment_method_id: 'pm_1' });
    expect(await buy()).toEqual({ status: 'declined' });
    expect((await wallet()).total_credits).toBe(880);
    expect(await buy()).toMatchObject({ status: 'granted' });
  });

  it('prices a shortfall, refuses it without a card, and with one grants it and clears the deficit', async () => {
    await t.control('/billing', { method: 'PATCH', body: { wallet: { total_credits: 0, deficit_credits: 12.5 } } });
    const offer = (await t.direct.credits.createOffer(12_500, 'wallet_deficit')) as { id: string };
    expect(offer).toMatchObject({
      shortfall_credits: 12.5,
      top_up: { amount_cents: 500, credits: 13, covers_shortfall: true },
      recommended: 'top_up',
      recommended_reason: 'Covers the work in flight.',
    });
    await expect(t.direct.credits.acceptOffer(offer.id)).rejects.toMatchObject({
      status: 409,
      data: { error: 'no_payment_method' },
    });
    await t.api.billing.creditsTopUp({ pack_id: 'p500', embedded: true, payment_method_id: 'pm_1' });
    expect(await t.direct.credits.acceptOffer(offer.id)).toEqual({ status: 'granted', credits_granted: 13 });
    expect(await t.direct.credits.wallet()).toMatchObject({ deficit_credits: 0, total_credits: 513 });
    await expect(t.direct.credits.acceptOffer(offer.id)).rejects.toMatchObject({ status: 410 });
  });

  it('lists the seeded invoices newest first, with files on its own origin', async () => {
    const { invoices } = (await t.direct.credits.invoices(2)) as Invoices;
    expect(invoices.map((each) => [each.kind, each.description])).toEqual([
      ['other', 'Adjustment'],
      ['other', 'Top up'],
    ]);
    expect(invoices[0]?.invoice_pdf).toBe(`${t.running.url}/invoices/in_3.pdf`);
    const file = await t.raw('/invoices/in_3.pdf');
    expect(file.headers.get('content-type')).toBe('application/pdf');
    expect((await file.text()).startsWith('%PDF-')).toBe(true);
  });
});

describe('the card on file', () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(async () => {
    await t.close();
  });

  it('is none at first, is kept when saved, shows no id, and the portal opens on the stand-in', async () => {
    expect(await t.api.billing.getPaymentMethod()).toBeNull();
    const card = { brand: 'visa', last4: '4242', exp_month: 12, exp_year: 2034 };
    expect(await t.api.billing.savePaymentMethod('pm_2')).toEqual({ payment_method: card });
    expect(await t.api.billing.getPaymentMethod()).toEqual(card);
    await expect(t.api.billing.savePaymentMethod('')).rejects.toMatchObject({ status: 400 });
    const { portal_url } = (await t.api.billing.getPortal('payment_method_update')) as { portal_url: string };
    expect(portal_url).toBe(`${t.running.url}/billing-portal?flow=payment_method_update`);
    expect((await t.raw('/billing-portal')).status).toBe(200);
  });
});
