// The business tenant's property-management records, read-only, from the
// fixture its seed keeps: properties and their details, contacts and their
// details by type, leases, work orders and a few months of money. Dates in the
// fixture are written relative to the stand-in's now ("+60d", "-3d"), so rules
// such as "ends within 90 days" hold whenever the stand-in runs.
import { isRecord, ok, refuse } from '../http';
import { callerOf, type CallContext, type HandlerTable } from './types';

/** Where the seed keeps the fixture among the tenant's documents (not a route). */
export const FIXTURE_DOCUMENT = 'property_management';

type Row = Record<string, unknown>;

export interface ContactRecord extends Row {
  readonly id: string;
  readonly name: string;
  readonly contact_type: string;
  readonly email: string | null;
  readonly phone: string;
}

interface Fixture {
  readonly counts?: Row;
  readonly properties?: Row[];
  readonly details?: Record<string, Row>;
  readonly contacts?: ContactRecord[];
  readonly owners?: Record<string, Row>;
  readonly prospects?: Record<string, Row>;
  readonly tenants?: Record<string, Row>;
  readonly leases?: Row[];
  readonly work_orders?: Row[];
  readonly work_order_counts?: Row;
  /** By month offset from the current month: "0", "-1", ... */
  readonly financials?: Record<string, Row>;
}

const DAY_MS = 86_400_000;
const RELATIVE = /^([+-]\d+)d$/;
const two = (n: number) => String(n).padStart(2, '0');

/** "+60d" becomes the day 60 days from now: a date for date fields, a time for `_at` fields. */
function resolveDates(value: unknown, now: number, key = ''): unknown {
  if (Array.isArray(value)) return value.map((item) => resolveDates(item, now));
  if (isRecord(value)) {
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, resolveDates(v, now, k)]));
  }
  const match = typeof value === 'string' ? RELATIVE.exec(value) : null;
  if (!match) return value;
  const moment = new Date(now + Number(match[1]) * DAY_MS);
  if (key.endsWith('_at')) return moment.toISOString();
  return `${moment.getFullYear()}-${two(moment.getMonth() + 1)}-${two(moment.getDate())}`;
}

function fixtureOf(call: CallContext): Fixture {
  const { tenant } = callerOf(call);
  const kept = call.standin.store(tenant.id).document(FIXTURE_DOCUMENT);
  return isRecord(kept) ? (kept as Fixture) : {};
}

/** The fixture's answer with its dates made concrete. */
const answer = (call: CallContext, value: unknown) => ok(resolveDates(value, call.standin.now()));

function byId(call: CallContext, table: Record<string, Row> | undefined, param: string, what: string) {
  const id = call.params[param] ?? '';
  const found = table && Object.hasOwn(table, id) ? table[id] : undefined;
  if (!found) refuse(404, `No ${what} with that id.`);
  return answer(call, found);
}

export function searchContacts(
  contacts: readonly ContactRecord[],
  { search, type, limit }: { search: string; type: string; limit: number },
) {
  const needle = search.trim().toLowerCase();
  const matched = contacts.filter(
    (c) =>
      (type === '' || type === 'all' || c.contact_type === type) &&
      (needle === '' || [c.name, c.email ?? '', c.phone].some((field) => field.toLowerCase().includes(needle))),
  );
  return { contacts: matched.slice(0, limit), total: matched.length };
}

const DEFAULT_LIMIT = 50;

function limitOf(call: CallContext): number {
  const asked = Number(call.query.get('limit'));
  return Number.isInteger(asked) && asked > 0 ? asked : DEFAULT_LIMIT;
}

function listContacts(call: CallContext) {
  const contacts = fixtureOf(call).contacts ?? [];
  return ok(
    searchContacts(contacts, {
      search: call.query.get('search') ?? '',
      type: call.query.get('type') ?? '',
      limit: limitOf(call),
    }),
  );
}

const MONTH = /^(\d{4})-(\d{2})$/;

/** Months from the current one to "YYYY-MM" (0 for this month, -1 for the one before). */
function monthOffset(month: string, now: number): number | null {
  const match = MONTH.exec(month);
  if (!match) return null;
  const today = new Date(now);
  return (Number(match[1]) - today.getFullYear()) * 12 + (Number(match[2]) - 1 - today.getMonth());
}

const ZERO_SUMMARY = {
  gross_rent: 0,
  operating_expenses: 0,
  management_fee: 0,
  reserves: 0,
  owner_payout: 0,
  collections_rate: 0,
  vacancy_loss: 0,
  vacant: 0,
  occupied: 0,
  total_properties: 0,
  overdue_balance: 0,
  active_leases: 0,
};

function financials(call: CallContext) {
  const now = call.standin.now();
  const today = new Date(now);
  const asked = call.query.get('month');
  const month = asked ?? `${today.getFullYear()}-${two(today.getMonth() + 1)}`;
  const offset = monthOffset(month, now);
  if (offset === null) refuse(400, 'The month is written YYYY-MM.');
  const kept = fixtureOf(call).financials?.[String(offset)];
  const data = kept ?? { summary: ZERO_SUMMARY, properties: [], transactions: [] };
  return answer(call, { ...data, month });
}

export const propertyManagementHandlers: HandlerTable = {
  'propertyManagement.properties': {
    handle: (call) => {
      const fixture = fixtureOf(call);
      const counts = fixture.counts ?? { all: 0, occupied: 0, vacant: 0 };
      return answer(call, { properties: (fixture.properties ?? []).slice(0, limitOf(call)), counts });
    },
  },
  'propertyManagement.property': {
    handle: (call) => byId(call, fixtureOf(call).details, 'propertyId', 'property'),
  },
  'propertyManagement.contacts': { handle: listContacts },
  'propertyManagement.owner': { handle: (call) => byId(call, fixtureOf(call).owners, 'contactId', 'owner') },
  'propertyManagement.prospect': {
    handle: (call) => byId(call, fixtureOf(call).prospects, 'contactId', 'prospect'),
  },
  'propertyManagement.tenant': { handle: (call) => byId(call, fixtureOf(call).tenants, 'contactId', 'tenant') },
  'propertyManagement.leases': {
    handle: (call) => answer(call, { leases: (fixtureOf(call).leases ?? []).slice(0, limitOf(call)) }),
  },
  'propertyManagement.workOrders': {
    handle: (call) => {
      const fixture = fixtureOf(call);
      return answer(call, {
        work_orders: (fixture.work_orders ?? []).slice(0, limitOf(call)),
        counts: fixture.work_order_counts ?? {},
      });
    },
  },
  'propertyManagement.workOrder': {
    handle: (call) => {
      const id = call.params.workOrderId ?? '';
      const found = (fixtureOf(call).work_orders ?? []).find((order) => order.id === id);
      if (!found) refuse(404, 'No work order with that id.');
      return answer(call, found);
    },
  },
  'propertyManagement.financials': { handle: financials },
};
