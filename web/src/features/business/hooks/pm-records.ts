// The property-management records as the business views read them. The cloud
// syncs them from outside systems, so any field may be missing or of another
// type: a reader keeps a field only when it has the expected type, and always
// gives a detail's lists as arrays and its groups as objects.

type Raw = Record<string, unknown>;

const isRaw = (value: unknown): value is Raw => typeof value === 'object' && value !== null && !Array.isArray(value);
const raw = (value: unknown): Raw => (isRaw(value) ? value : {});
const text = (value: unknown): string | undefined => (typeof value === 'string' ? value : undefined);
const num = (value: unknown): number | undefined =>
  typeof value === 'number' && Number.isFinite(value) ? value : undefined;
/** true, false, or null for unknown (missing counts as unknown). */
const flag = (value: unknown): boolean | null => (typeof value === 'boolean' ? value : null);
const listOf = <T>(value: unknown, read: (item: Raw) => T): T[] =>
  Array.isArray(value) ? value.filter(isRaw).map(read) : [];
/** A record's id as text: ids arrive as text or numbers. */
const id = (value: unknown): string =>
  typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '';

export interface PropertySummary {
  readonly id: string;
  readonly name?: string;
  readonly address?: string;
  readonly status?: string;
  readonly property_type?: string;
  readonly bedrooms?: number;
  readonly bathrooms?: number;
  readonly target_rent?: number;
}

export const readPropertySummary = (r: Raw): PropertySummary => ({
  id: id(r.id),
  name: text(r.name),
  address: text(r.address),
  status: text(r.status),
  property_type: text(r.property_type),
  bedrooms: num(r.bedrooms),
  bathrooms: num(r.bathrooms),
  target_rent: num(r.target_rent),
});

export interface PropertyCounts {
  readonly all?: number;
  readonly occupied?: number;
  readonly vacant?: number;
}

export interface PropertyList {
  readonly properties: PropertySummary[];
  /** The server's counts, when it sent them. */
  readonly counts: PropertyCounts | null;
}

export function readPropertyList(answer: unknown): PropertyList {
  const r = raw(answer);
  const counts = isRaw(r.counts)
    ? { all: num(r.counts.all), occupied: num(r.counts.occupied), vacant: num(r.counts.vacant) }
    : null;
  return { properties: listOf(r.properties, readPropertySummary), counts };
}

export interface PortfolioProperty {
  readonly id: string;
  readonly name?: string;
  readonly address?: string;
  readonly status?: string;
  readonly vacant_units?: number;
  readonly unit_count?: number;
  readonly property_type?: string;
  readonly monthly_rent?: number;
}

export const readPortfolioProperty = (r: Raw): PortfolioProperty => ({
  id: id(r.id),
  name: text(r.name),
  address: text(r.address),
  status: text(r.status),
  vacant_units: num(r.vacant_units),
  unit_count: num(r.unit_count),
  property_type: text(r.property_type),
  monthly_rent: num(r.monthly_rent),
});

export interface PropertyUnit {
  readonly id: string;
  readonly unit_number?: string;
  readonly status?: string;
  readonly bedrooms?: number;
  readonly bathrooms?: number;
  readonly sqft?: number;
  readonly market_rent?: number;
  readonly current_rent?: number;
}

export interface ResidentLease {
  readonly status?: string;
  readonly rent_amount?: number;
  readonly lease_type?: string;
  readonly end_date?: string;
}

export interface PropertyResident {
  readonly id: string;
  readonly name?: string;
  readonly phone?: string;
  readonly email?: string;
  readonly balance?: number;
  readonly lease: ResidentLease;
}

export interface PropertyProspect {
  readonly id: string;
  readonly name?: string;
  readonly phone?: string;
  readonly email?: string;
  readonly status?: string;
  readonly source?: string;
  readonly move_in_date?: string;
}

export interface PmWorkOrder {
  readonly id: string;
  readonly title?: string;
  readonly description?: string;
  readonly property_name?: string;
  readonly property_address?: string;
  readonly requested_by?: string;
  readonly category?: string;
  readonly type?: string;
  readonly priority?: string;
  readonly status?: string;
  readonly created_at?: string;
  readonly updated_at?: string;
  readonly completed_at?: string;
  readonly assigned_to?: { readonly name?: string };
  readonly resident?: { readonly name?: string; readonly phone?: string; readonly email?: string };
  readonly notes?: string;
}

export function readWorkOrder(r: Raw): PmWorkOrder {
  return {
    id: id(r.id),
    title: text(r.title),
    description: text(r.description),
    property_name: text(r.property_name),
    property_address: text(r.property_address),
    requested_by: text(r.requested_by),
    category: text(r.category),
    type: text(r.type),
    priority: text(r.priority),
    status: text(r.status),
    created_at: text(r.created_at),
    updated_at: text(r.updated_at),
    completed_at: text(r.completed_at),
    assigned_to: isRaw(r.assigned_to) ? { name: text(r.assigned_to.name) } : undefined,
    resident: isRaw(r.resident)
      ? { name: text(r.resident.name), phone: text(r.resident.phone), email: text(r.resident.email) }
      : undefined,
    notes: text(r.notes),
  };
}

export interface OwnerContact {
  readonly name?: string;
  readonly phone?: string;
  readonly email?: string;
  readonly address?: string;
}

export interface PropertyDetail {
  readonly id: string;
  readonly name?: string;
  readonly status?: string;
  readonly unit_count?: number;
  readonly address_line1?: string;
  readonly address_line2?: string;
  readonly city?: string;
  readonly state?: string;
  readonly zip?: string;
  readonly property_type?: string;
  readonly units: PropertyUnit[];
  readonly tenants: PropertyResident[];
  readonly prospects: PropertyProspect[];
  readonly active_work_orders: PmWorkOrder[];
  readonly owner?: OwnerContact;
  readonly owner_portfolio: PortfolioProperty[];
  readonly financials: {
    readonly active_monthly_rent?: number;
    readonly overdue_charges?: number;
    readonly pending_charges?: number;
    readonly target_rent?: number;
    readonly target_deposit?: number;
  };
  readonly specs: {
    readonly bedrooms?: number;
    readonly bathrooms?: number;
    readonly sqft?: number;
    readonly year_built?: number;
    readonly floors?: number;
  };
  readonly marketing: {
    readonly pets_allowed: boolean | null;
    readonly smoking_allowed: boolean | null;
    readonly lease_terms?: number | string;
    readonly lease_terms_units?: string;
    readonly description?: string;
  };
  readonly amenities: { readonly name?: string; readonly code?: string }[];
}

/** A property detail, or null when the answer is not one. */
export function readPropertyDetail(answer: unknown): PropertyDetail | null {
  if (!isRaw(answer)) return null;
  const r = answer;
  const fin = raw(r.financials);
  const specs = raw(r.specs);
  const marketing = raw(r.marketing);
  const leaseTerms = num(marketing.lease_terms) ?? (text(marketing.lease_terms) || undefined);
  return {
    id: id(r.id),
    name: text(r.name),
    status: text(r.status),
    unit_count: num(r.unit_count),
    address_line1: text(r.address_line1),
    address_line2: text(r.address_line2),
    city: text(r.city),
    state: text(r.state),
    zip: text(r.zip),
    property_type: text(r.property_type),
    units: listOf(r.units, (u) => ({
      id: id(u.id),
      unit_number: text(u.unit_number) ?? (num(u.unit_number) === undefined ? undefined : String(u.unit_number)),
      status: text(u.status),
      bedrooms: num(u.bedrooms),
      bathrooms: num(u.bathrooms),
      sqft: num(u.sqft),
      market_rent: num(u.market_rent),
      current_rent: num(u.current_rent),
    })),
    tenants: listOf(r.tenants, (t) => {
      const lease = raw(t.lease);
      return {
        id: id(t.id),
        name: text(t.name),
        phone: text(t.phone),
        email: text(t.email),
        balance: num(t.balance),
        lease: {
          status: text(lease.status),
          rent_amount: num(lease.rent_amount),
          lease_type: text(lease.lease_type),
          end_date: text(lease.end_date),
        },
      };
    }),
    prospects: listOf(r.prospects, (p) => ({
      id: id(p.id),
      name: text(p.name),
      phone: text(p.phone),
      email: text(p.email),
      status: text(p.status),
      source: text(p.source),
      move_in_date: text(p.move_in_date),
    })),
    active_work_orders: listOf(r.active_work_orders, readWorkOrder),
    owner: isRaw(r.owner)
      ? {
          name: text(r.owner.name),
          phone: text(r.owner.phone),
          email: text(r.owner.email),
          address: text(r.owner.address),
        }
      : undefined,
    owner_portfolio: listOf(r.owner_portfolio, readPortfolioProperty),
    financials: {
      active_monthly_rent: num(fin.active_monthly_rent),
      overdue_charges: num(fin.overdue_charges),
      pending_charges: num(fin.pending_charges),
      target_rent: num(fin.target_rent),
      target_deposit: num(fin.target_deposit),
    },
    specs: {
      bedrooms: num(specs.bedrooms),
      bathrooms: num(specs.bathrooms),
      sqft: num(specs.sqft),
      year_built: num(specs.year_built),
      floors: num(specs.floors),
    },
    marketing: {
      pets_allowed: flag(marketing.pets_allowed),
      smoking_allowed: flag(marketing.smoking_allowed),
      lease_terms: leaseTerms,
      lease_terms_units: text(marketing.lease_terms_units),
      description: text(marketing.description),
    },
    amenities: listOf(r.amenities, (a) => ({ name: text(a.name), code: text(a.code) })),
  };
}

export type ContactType = 'tenant' | 'prospect' | 'owner' | 'vendor';

export interface PmContact {
  readonly id: string;
  readonly name?: string;
  readonly contact_type?: string;
  readonly phone?: string;
  readonly email?: string;
}

export interface ContactList {
  readonly contacts: PmContact[];
  readonly total?: number;
}

export function readContactList(answer: unknown): ContactList {
  const r = raw(answer);
  return {
    contacts: listOf(r.contacts, (c) => ({
      id: id(c.id),
      name: text(c.name),
      contact_type: text(c.contact_type),
      phone: text(c.phone),
      email: text(c.email),
    })),
    total: num(r.total),
  };
}

export interface OwnerDetail {
  readonly portfolio: {
    readonly total_properties?: number;
    readonly total_active_leases?: number;
    readonly total_monthly_rent?: number;
    readonly properties: PortfolioProperty[];
  };
}

export interface ProspectDetail {
  readonly interest: { readonly desired_unit?: string; readonly property?: PortfolioProperty };
  readonly move_in_date?: string;
  readonly status?: string;
  readonly source?: string;
}

export interface TenantLease {
  readonly id: string;
  readonly property_name?: string;
  readonly unit_number?: string;
  readonly status?: string;
  readonly rent_amount?: number;
  readonly lease_type?: string;
  readonly start_date?: string;
  readonly end_date?: string;
  readonly balance?: number;
}

export interface TenantCharge {
  readonly id: string;
  readonly status?: string;
  readonly charge_type?: string;
  readonly due_date?: string;
  readonly amount?: number;
}

export interface TenantDetail {
  readonly balance?: number;
  readonly leases: TenantLease[];
  readonly charges: TenantCharge[];
}

/** An answer that is not an object, or an empty one, reads as no detail. */
const detailObject = (answer: unknown): Raw | null => (isRaw(answer) && Object.keys(answer).length > 0 ? answer : null);

export function readOwnerDetail(answer: unknown): OwnerDetail | null {
  const r = detailObject(answer);
  if (!r) return null;
  const p = raw(r.portfolio);
  return {
    portfolio: {
      total_properties: num(p.total_properties),
      total_active_leases: num(p.total_active_leases),
      total_monthly_rent: num(p.total_monthly_rent),
      properties: listOf(p.properties, readPortfolioProperty),
    },
  };
}

export function readProspectDetail(answer: unknown): ProspectDetail | null {
  const r = detailObject(answer);
  if (!r) return null;
  const interest = raw(r.interest);
  return {
    interest: {
      desired_unit: text(interest.desired_unit),
      property: isRaw(interest.property) ? readPortfolioProperty(interest.property) : undefined,
    },
    move_in_date: text(r.move_in_date),
    status: text(r.status),
    source: text(r.source),
  };
}

export function readTenantDetail(answer: unknown): TenantDetail | null {
  const r = detailObject(answer);
  if (!r) return null;
  return {
    balance: num(r.balance),
    leases: listOf(r.leases, (l) => ({
      id: id(l.id),
      property_name: text(l.property_name),
      unit_number: text(l.unit_number),
      status: text(l.status),
      rent_amount: num(l.rent_amount),
      lease_type: text(l.lease_type),
      start_date: text(l.start_date),
      end_date: text(l.end_date),
      balance: num(l.balance),
    })),
    charges: listOf(r.charges, (c) => ({
      id: id(c.id),
      status: text(c.status),
      charge_type: text(c.charge_type),
      due_date: text(c.due_date),
      amount: num(c.amount),
    })),
  };
}

export interface PmLease {
  readonly id: string;
  readonly resident_name?: string;
  readonly email?: string;
  readonly phone?: string;
  readonly property_name?: string;
  readonly property_address?: string;
  readonly lease_name?: string;
  readonly status?: string;
  readonly rent_amount?: number;
  readonly balance?: number;
  readonly start_date?: string;
  readonly end_date?: string;
}

export function readLeases(answer: unknown): PmLease[] {
  return listOf(raw(answer).leases, (l) => ({
    id: id(l.id),
    resident_name: text(l.resident_name),
    email: text(l.email),
    phone: text(l.phone),
    property_name: text(l.property_name),
    property_address: text(l.property_address),
    lease_name: text(l.lease_name),
    status: text(l.status),
    rent_amount: num(l.rent_amount),
    balance: num(l.balance),
    start_date: text(l.start_date),
    end_date: text(l.end_date),
  }));
}

export interface WorkOrderList {
  readonly work_orders: PmWorkOrder[];
  /** Status to number; values that are not numbers are left out. */
  readonly counts: Readonly<Record<string, number>>;
}

export function readWorkOrderList(answer: unknown): WorkOrderList {
  const r = raw(answer);
  const counts = Object.fromEntries(
    Object.entries(raw(r.counts)).filter((entry): entry is [string, number] => num(entry[1]) !== undefined),
  );
  return { work_orders: listOf(r.work_orders, readWorkOrder), counts };
}

export interface FinancialSummary {
  readonly gross_rent?: number;
  readonly operating_expenses?: number;
  readonly management_fee?: number;
  readonly reserves?: number;
  readonly owner_payout?: number;
  readonly collections_rate?: number;
  readonly vacancy_loss?: number;
  readonly vacant?: number;
  readonly occupied?: number;
  readonly total_properties?: number;
  readonly overdue_balance?: number;
  readonly active_leases?: number;
}

export interface PropertyFinancialRow {
  readonly id: string;
  readonly name?: string;
  readonly address?: string;
  readonly owner?: string;
  readonly occupancy?: string;
  readonly gross_rent?: number;
  readonly expenses?: number;
  readonly mgmt_fee?: number;
  readonly reserves?: number;
  readonly payout?: number;
}

export interface PmTransaction {
  readonly id: string;
  readonly date?: string;
  readonly type?: string;
  readonly description?: string;
  readonly property?: string;
  readonly amount?: number;
}

export interface FinancialsAnswer {
  /** Null when the answer carries no summary. */
  readonly summary: FinancialSummary | null;
  readonly properties: PropertyFinancialRow[];
  readonly transactions: PmTransaction[];
  readonly month: string;
}

const SUMMARY_FIELDS = [
  'gross_rent',
  'operating_expenses',
  'management_fee',
  'reserves',
  'owner_payout',
  'collections_rate',
  'vacancy_loss',
  'vacant',
  'occupied',
  'total_properties',
  'overdue_balance',
  'active_leases',
] as const;

export function readFinancials(answer: unknown): FinancialsAnswer {
  const r = raw(answer);
  const summary = isRaw(r.summary)
    ? (Object.fromEntries(SUMMARY_FIELDS.map((field) => [field, num(raw(r.summary)[field])])) as FinancialSummary)
    : null;
  return {
    summary,
    properties: listOf(r.properties, (p) => ({
      id: id(p.id),
      name: text(p.name),
      address: text(p.address),
      owner: text(p.owner),
      occupancy: text(p.occupancy) ?? (num(p.occupancy) === undefined ? undefined : String(p.occupancy)),
      gross_rent: num(p.gross_rent),
      expenses: num(p.expenses),
      mgmt_fee: num(p.mgmt_fee),
      reserves: num(p.reserves),
      payout: num(p.payout),
    })),
    transactions: listOf(r.transactions, (t) => ({
      id: id(t.id),
      date: text(t.date),
      type: text(t.type),
      description: text(t.description),
      property: text(t.property),
      amount: num(t.amount),
    })),
    month: text(r.month) ?? '',
  };
}
