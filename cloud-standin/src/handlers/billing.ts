// The credit wallet of each tenant: balance and pools, the spending ledger, the
// finished work with its cost, card set-up and automatic top-ups. Dates are
// relative to the last reset, so a test reads the same days whenever it runs.
import { randomBytes } from 'node:crypto';
import { isRecord, objectBody, ok, refuse } from '../http';
import type { Standin, Tenant } from '../state';
import { callerOf, type CallContext, type HandlerTable } from './types';

const DAY_MS = 86_400_000;

export interface Card {
  readonly id: string;
  readonly brand: string;
  readonly last4: string;
  readonly exp_month: number;
  readonly exp_year: number;
}

export interface Invoice {
  readonly id: string;
  readonly created: number;
  readonly kind: string;
  readonly description: string;
  readonly amount_paid: number;
  readonly currency: string;
  readonly credits: number;
  readonly status: string;
  readonly invoice_pdf: string;
}

export interface BillingBook {
  wallet: Record<string, unknown>;
  costs: Record<string, unknown>;
  ledger: Record<string, unknown>;
  autoRecharge: Record<string, unknown>;
  card: Card | null;
  invoices: Invoice[];
  offers: Map<string, { credits: number; amount_cents: number }>;
  nextId: number;
}

/** The billing portal's page on the stand-in, outside /api. */
export const PORTAL_PATH = '/billing-portal';

/** Where the stand-in serves invoice files, outside /api. */
export const INVOICE_PATH = '/invoices';

/** Every invoice file reads the same: a one-page PDF saying what it stands for. */
export const INVOICE_PDF = [
  '%PDF-1.4',
  '1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj',
  '2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj',
  '3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] >> endobj',
  'trailer << /Root 1 0 R >>',
  '%%EOF',
].join('\n');

const CREDIT_PACKS = {
  unit: 'credits',
  packs: [
    {
      id: 'p500',
      credits: 500,
      list_credits: 500,
      price: '$5.00',
      list_price: '$5.00',
      amount_cents: 500,
      list_amount_cents: 500,
      discount_style: 'bonus_credits',
      bonus_credits_pct: 0,
      discount_pct: 0,
      featured: false,
    },
    {
      id: 'p2200',
      credits: 2200,
      list_credits: 2000,
      price: '$20.00',
      list_price: '$20.00',
      amount_cents: 2000,
      list_amount_cents: 2000,
      discount_style: 'bonus_credits',
      bonus_credits_pct: 10,
      discount_pct: 0,
      featured: true,
    },
    {
      id: 'p5000',
      credits: 5000,
      list_credits: 5000,
      price: '$45.00',
      list_price: '$50.00',
      amount_cents: 4500,
      list_amount_cents: 5000,
      discount_style: 'price',
      bonus_credits_pct: 0,
      discount_pct: 20,
      featured: false,
    },
  ],
  custom: {
    min_amount_cents: 500,
    max_amount_cents: 100_000,
    min_price: '$5',
    max_price: '$1,000',
    tiers: [
      { min_amount_cents: 0, credits_per_cent: 1, bonus_credits_pct: 0 },
      { min_amount_cents: 5000, credits_per_cent: 1.1, bonus_credits_pct: 10 },
      { min_amount_cents: 10_000, credits_per_cent: 1.2, bonus_credits_pct: 20 },
    ],
  },
} as const;

/** How the stand-in's payment library loads its fields and ends a confirmation. */
export interface PaymentsScript {
  element: 'ready' | 'loaderror';
  confirm: 'collect' | 'error' | 'no_id';
  message?: string;
}

export const DEFAULT_PAYMENTS: PaymentsScript = { element: 'ready', confirm: 'collect' };
export const STANDIN_PUBLISHABLE_KEY = 'pk_test_olvy_standin';

const pool = (remaining: number, granted: number) => ({ remaining_credits: remaining, granted_credits: granted });

const emptyWallet = () => ({
  total_credits: 0,
  live_burn_24h_credits: 0,
  buckets: { plan: pool(0, 0), purchased: pool(0, 0), earned: pool(0, 0) },
  overdrawn_credits: 0,
  deficit_credits: 0,
  forfeited_credits: 0,
  reserved_credits: 0,
});

const defaultAutoRecharge = () => ({
  enabled: false,
  threshold_credits: 500,
  target_credits: 2000,
  monthly_cap_cents: 10_000,
  defaults: { threshold_credits: 500, target_credits: 2000, monthly_cap_cents: 10_000 },
  cents_per_credit: 1,
  month_spend_cents: 0,
});

function personalBook(since: number): BillingBook {
  const at = (msBefore: number) => new Date(since - msBefore).toISOString();
  const reports = [
    ['t-4', 'Summarise the quarterly numbers', 'Juno', 12.345, 3660, 2 * 3_600_000],
    ['t-3', 'Draft a reply to the landlord about the boiler', 'Pax', 4.5, 90, 1 * DAY_MS],
    ['t-2', 'Sort the receipts folder', null, null, null, 2 * DAY_MS],
    ['t-1', 'Find three flights to Lisbon under 200', 'Juno', 0.8, 59, 3 * DAY_MS],
  ] as const;
  return {
    wallet: {
      ...emptyWallet(),
      total_credits: 880,
      live_burn_24h_credits: 120,
      buckets: { plan: pool(380, 500), purchased: pool(500, 500), earned: pool(0, 0) },
    },
    costs: {
      balance_credits: 880,
      granted_credits: 1000,
      reports: reports.map(([task_id, what_was_asked, helper_name, cost_credits, time_saved_seconds, ago]) => ({
        task_id,
        what_was_asked,
        helper_name,
        finalized_at: at(ago),
        cost_credits,
        time_saved_seconds,
      })),
    },
    ledger: {
      drains: [
        { created_at: at(0), millicredits: 1500, refunded_at: null },
        { created_at: at(0), millicredits: 2000, refunded_at: at(0) },
        { created_at: at(3 * DAY_MS), millicredits: 4000, refunded_at: null },
        { created_at: at(15 * DAY_MS), millicredits: 9000, refunded_at: null },
      ],
    },
    autoRecharge: defaultAutoRecharge(),
    card: null,
    invoices: [
      invoice('in_3', since - 2 * DAY_MS, 'other', 'Adjustment', 0, 0, 'open'),
      invoice('in_2', since - 10 * DAY_MS, 'other', 'Top up', 500, 500, 'paid'),
      invoice('in_1', since - 20 * DAY_MS, 'subscription', 'Plus plan', 2000, 0, 'paid'),
    ],
    offers: new Map(),
    nextId: 1,
  };
}

function invoice(
  id: string,
  at: number,
  kind: string,
  description: string,
  cents: number,
  credits: number,
  status: string,
): Invoice {
  return {
    id,
    created: Math.floor(at / 1000),
    kind,
    description,
    amount_paid: cents,
    currency: 'usd',
    credits,
    status,
    invoice_pdf: `${INVOICE_PATH}/${id}.pdf`,
  };
}

const emptyBook = (): BillingBook => ({
  wallet: emptyWallet(),
  costs: { balance_credits: 0, granted_credits: 0, reports: [] },
  ledger: { drains: [] },
  autoRecharge: defaultAutoRecharge(),
  card: null,
  invoices: [],
  offers: new Map(),
  nextId: 1,
});

/** The tenant's billing records, made from the seed on first use. */
export function billingBookOf(standin: Standin, tenant: Tenant): BillingBook {
  let book = standin.billingBooks.get(tenant.id);
  if (!book) {
    book = tenant.type === 'personal' ? personalBook(standin.resetAt) : emptyBook();
    standin.billingBooks.set(tenant.id, book);
  }
  return book;
}

const bookOf = (call: CallContext) => billingBookOf(call.standin, callerOf(call).tenant);

function reports(call: CallContext) {
  const { costs } = bookOf(call);
  const all = Array.isArray(costs.reports) ? (costs.reports as Record<string, unknown>[]) : [];
  const newestFirst = [...all].sort((a, b) => String(b.finalized_at ?? '').localeCompare(String(a.finalized_at ?? '')));
  const limit = Number.parseInt(call.query.get('limit') ?? '', 10);
  return ok({ ...costs, reports: Number.isInteger(limit) && limit > 0 ? newestFirst.slice(0, limit) : newestFirst });
}

const RECHARGE_FIELDS = ['enabled', 'threshold_credits', 'target_credits', 'monthly_cap_cents'] as const;

function updateAutoRecharge(call: CallContext) {
  const book = bookOf(call);
  const body = objectBody(call.body);
  for (const field of RECHARGE_FIELDS) {
    const value = body[field];
    if (value === undefined) continue;
    if (field === 'enabled' ? typeof value !== 'boolean' : typeof value !== 'number' || !(value >= 0)) {
      refuse(400, `The field ${field} is not valid.`);
    }
  }
  const threshold = body.threshold_credits ?? book.autoRecharge.threshold_credits;
  const target = body.target_credits ?? book.autoRecharge.target_credits;
  if (typeof threshold === 'number' && typeof target === 'number' && target <= threshold) {
    refuse(400, 'The top-up target has to be above the balance it triggers at.');
  }
  for (const field of RECHARGE_FIELDS) {
    if (body[field] !== undefined) book.autoRecharge[field] = body[field];
  }
  return ok(book.autoRecharge);
}

/** A fresh secret per set-up; the journal masks it by its name and nothing prints it. */
function setupIntent(call: CallContext) {
  callerOf(call);
  const secret = `seti_${randomBytes(8).toString('hex')}_secret_${randomBytes(12).toString('hex')}`;
  call.standin.setupSecrets.add(secret);
  return ok({ client_secret: secret, publishable_key: STANDIN_PUBLISHABLE_KEY });
}

const STANDIN_CARD = { brand: 'visa', last4: '4242', exp_month: 12, exp_year: 2034 } as const;

/** Adds bought credits to the wallet's total, its top-up pool and the meter's balance. */
function grant(book: BillingBook, credits: number): void {
  const add = (value: unknown) => (typeof value === 'number' ? value : 0) + credits;
  book.wallet.total_credits = add(book.wallet.total_credits);
  const buckets = isRecord(book.wallet.buckets) ? book.wallet.buckets : {};
  const purchased = isRecord(buckets.purchased) ? buckets.purchased : {};
  buckets.purchased = {
    ...purchased,
    remaining_credits: add(purchased.remaining_credits),
    granted_credits: add(purchased.granted_credits),
  };
  book.wallet.buckets = buckets;
  book.costs.balance_credits = add(book.costs.balance_credits);
}

/** Credits for an own amount: the rate of the last tier the cents reach, the first when none. */
function creditsFor(cents: number): number {
  const tiers = CREDIT_PACKS.custom.tiers;
  const reached = tiers.filter((tier) => cents >= tier.min_amount_cents).at(-1) ?? tiers[0];
  return Math.floor(cents * (reached?.credits_per_cent ?? 0));
}

function topUp(call: CallContext) {
  const book = bookOf(call);
  const body = objectBody(call.body);
  const pack = CREDIT_PACKS.packs.find((each) => each.id === body.pack_id);
  const cents = body.amount_cents;
  if (body.pack_id !== undefined && !pack) refuse(404, 'No such credit pack.');
  if (!pack) {
    const { min_amount_cents, max_amount_cents } = CREDIT_PACKS.custom;
    if (typeof cents !== 'number' || !Number.isInteger(cents) || cents < min_amount_cents || cents > max_amount_cents) {
      refuse(400, 'Choose a pack or an amount between $5 and $1,000.');
    }
  }
  const methodId = typeof body.payment_method_id === 'string' ? body.payment_method_id : null;
  if (!book.card && !methodId) return ok({ status: 'needs_payment_method' });
  const scripted = call.standin.nextTopUpStatus;
  if (scripted !== null) {
    call.standin.nextTopUpStatus = null;
    if (scripted !== 'granted') return ok({ status: scripted });
  }
  if (methodId) book.card = { id: methodId, ...STANDIN_CARD };
  const amount = pack ? pack.amount_cents : (cents as number);
  const credits = pack ? pack.credits : creditsFor(amount);
  grant(book, credits);
  const at = call.standin.now();
  book.invoices.unshift(invoice(`in_top_${book.nextId++}`, at, 'top_up', 'Credit top-up', amount, credits, 'paid'));
  return ok({ status: 'granted', credits });
}

function createOffer(call: CallContext) {
  const book = bookOf(call);
  const body = objectBody(call.body);
  const millicredits = body.shortfall_millicredits;
  if (typeof millicredits !== 'number' || !Number.isInteger(millicredits) || millicredits < 1) {
    refuse(400, 'shortfall_millicredits is a whole number above 0.');
  }
  const credits = millicredits / 1000;
  const amountCents = Math.max(500, Math.ceil(credits));
  const id = `offer_${book.nextId++}`;
  book.offers.set(id, { credits: Math.ceil(credits), amount_cents: amountCents });
  return ok({
    id,
    shortfall_credits: credits,
    top_up: { amount_cents: amountCents, credits: Math.ceil(credits), covers_shortfall: true },
    recommended: 'top_up',
    recommended_reason: 'Covers the work in flight.',
  });
}

function acceptOffer(call: CallContext) {
  const book = bookOf(call);
  const body = objectBody(call.body);
  const offer = typeof body.offer_id === 'string' ? book.offers.get(body.offer_id) : undefined;
  if (!offer) refuse(410, 'That offer expired.');
  if (!book.card) refuse(409, { error: 'no_payment_method' });
  book.offers.delete(body.offer_id as string);
  grant(book, offer.credits);
  book.wallet.deficit_credits = 0;
  return ok({ status: 'granted', credits_granted: offer.credits });
}

export const billingHandlers: HandlerTable = {
  'credits.wallet': { handle: (call) => ok(bookOf(call).wallet) },
  'credits.ledger': {
    handle: (call) => {
      const { ledger } = bookOf(call);
      const drains = Array.isArray(ledger.drains) ? ledger.drains : [];
      const limit = Number.parseInt(call.query.get('limit') ?? '', 10);
      return ok({ ...ledger, drains: Number.isInteger(limit) && limit > 0 ? drains.slice(0, limit) : drains });
    },
  },
  'credits.setupIntent': { handle: setupIntent },
  'credits.autoRecharge': { handle: (call) => ok(bookOf(call).autoRecharge) },
  'credits.updateAutoRecharge': { handle: updateAutoRecharge },
  'billing.getCosts': { handle: reports },
  'credits.packs': { handle: (call) => (callerOf(call), ok(structuredClone(CREDIT_PACKS))) },
  'credits.invoices': {
    handle: (call) => {
      const limit = Number.parseInt(call.query.get('limit') ?? '', 10);
      const origin = new URL(call.hono.req.url).origin;
      const newestFirst = [...bookOf(call).invoices]
        .sort((a, b) => b.created - a.created)
        .map((each) => ({ ...each, invoice_pdf: `${origin}${each.invoice_pdf}` }));
      return ok({ invoices: Number.isInteger(limit) && limit > 0 ? newestFirst.slice(0, limit) : newestFirst });
    },
  },
  'billing.creditsTopUp': { handle: topUp },
  'credits.createOffer': { handle: createOffer },
  'credits.acceptOffer': { handle: acceptOffer },
  'billing.getPaymentMethod': { handle: (call) => ok(publicCard(bookOf(call).card)) },
  'billing.savePaymentMethod': {
    handle: (call) => {
      const book = bookOf(call);
      const id = objectBody(call.body).payment_method_id;
      if (typeof id !== 'string' || id === '') refuse(400, 'The field payment_method_id is required.');
      book.card = { id, ...STANDIN_CARD };
      return ok({ payment_method: publicCard(book.card) });
    },
  },
  'billing.getPortal': {
    handle: (call) => {
      callerOf(call);
      const flow = call.query.get('flow') ?? 'manage';
      return ok({ portal_url: `${new URL(call.hono.req.url).origin}${PORTAL_PATH}?flow=${encodeURIComponent(flow)}` });
    },
  },
};

/** The card as the cloud shows it: never its id. */
const publicCard = (card: Card | null) =>
  card && { brand: card.brand, last4: card.last4, exp_month: card.exp_month, exp_year: card.exp_year };

/** The stand-in payment library's answers, outside /api. */
export function paymentElementAnswer(standin: Standin) {
  return { state: standin.payments.element };
}

export function confirmSetupAnswer(standin: Standin, body: unknown): { status: number; body: unknown } {
  const secret = isRecord(body) ? body.client_secret : undefined;
  if (typeof secret !== 'string' || !standin.setupSecrets.has(secret)) {
    return { status: 400, body: { error: { message: 'That card set-up is not known here.' } } };
  }
  const { confirm, message } = standin.payments;
  if (confirm === 'error') return { status: 200, body: { error: message === undefined ? {} : { message } } };
  if (confirm === 'no_id') return { status: 200, body: {} };
  standin.setupSecrets.delete(secret);
  standin.paymentMethods += 1;
  return { status: 200, body: { payment_method: `pm_${standin.paymentMethods}` } };
}

/** PATCH /__control/billing: each record given replaces the tenant's own. */
export function replaceBillingRecords(standin: Standin, tenant: Tenant, fields: Record<string, unknown>): BillingBook {
  const book = billingBookOf(standin, tenant);
  const records = { wallet: 'wallet', costs: 'costs', ledger: 'ledger', auto_recharge: 'autoRecharge' } as const;
  const unknown = Object.keys(fields).filter((key) => key !== 'email' && !(key in records));
  if (unknown.length > 0) refuse(400, `Unknown field: ${unknown.join(', ')}.`);
  for (const [field, kept] of Object.entries(records)) {
    const value = fields[field];
    if (value === undefined) continue;
    if (!isRecord(value)) refuse(400, `${field} must be a JSON object.`);
    book[kept] = structuredClone(value);
  }
  return book;
}

/** PUT /__control/payments. */
export function setPaymentsScript(standin: Standin, fields: Record<string, unknown>): PaymentsScript {
  const { element, confirm, message } = fields;
  if (element !== undefined && element !== 'ready' && element !== 'loaderror') {
    refuse(400, 'element is "ready" or "loaderror".');
  }
  if (confirm !== undefined && confirm !== 'collect' && confirm !== 'error' && confirm !== 'no_id') {
    refuse(400, 'confirm is "collect", "error" or "no_id".');
  }
  if (message !== undefined && typeof message !== 'string') refuse(400, 'The message must be text.');
  const next: PaymentsScript = {
    element: (element as PaymentsScript['element'] | undefined) ?? standin.payments.element,
    confirm: (confirm as PaymentsScript['confirm'] | undefined) ?? standin.payments.confirm,
    ...(message === undefined ? {} : { message: message as string }),
  };
  standin.payments = next;
  return next;
}
