// What the property list and a property's detail show, decided without rendering.
import { businessPalette as colors } from '../../../lib/kit';
import { money, type RowValue } from './pm-format';
import type { PropertyDetail, PropertySummary, PropertyUnit } from './pm-records';

export type PropertyChip = 'all' | 'occupied' | 'vacant';

export const PROPERTY_CHIPS: ReadonlyArray<{ key: PropertyChip; label: string; color: string }> = [
  { key: 'all', label: 'All', color: colors.warm },
  { key: 'occupied', label: 'Occupied', color: colors.green },
  { key: 'vacant', label: 'Vacant', color: colors.red },
];

/** The rows of the chosen chip whose name or address holds the search, case ignored. */
export function shownProperties(list: readonly PropertySummary[], chip: PropertyChip, search: string) {
  const needle = search.toLowerCase();
  return list.filter(
    (p) =>
      (chip === 'all' || p.status === chip) &&
      (needle === '' || [p.name, p.address].some((field) => field?.toLowerCase().includes(needle))),
  );
}

const PILLS: Readonly<Record<string, { label: string; color: string }>> = {
  occupied: { label: 'Occupied', color: colors.green },
  vacant: { label: 'Vacant', color: colors.red },
  active: { label: 'Active', color: colors.green },
  inactive: { label: 'Inactive', color: colors.muted },
};

/** The status pill; any other status uses the active one. */
export const statusPill = (status: string | undefined) =>
  (status !== undefined && Object.hasOwn(PILLS, status) ? PILLS[status] : undefined) ?? PILLS.active!;

const above0 = (value: number | undefined): value is number => value !== undefined && value > 0;

/** The row's facts after the type: " bd", " ba" and "/mo" only above 0. */
export function rowFacts(p: PropertySummary): string[] {
  return [
    above0(p.bedrooms) ? `${p.bedrooms} bd` : null,
    above0(p.bathrooms) ? `${p.bathrooms} ba` : null,
    above0(p.target_rent) ? `${money(p.target_rent)}/mo` : null,
  ].filter((fact): fact is string => fact !== null);
}

export const vacantUnitCount = (d: PropertyDetail) => d.units.filter((u) => u.status === 'vacant').length;

export const addressLine = (d: PropertyDetail) =>
  [d.address_line1, d.city, d.state, d.zip].filter((part) => part !== undefined && part !== '').join(', ');

export interface Figure {
  readonly label: string;
  readonly value: string;
  readonly color: string;
}

/** The figures strip, in order, each by its own rule. */
export function figures(d: PropertyDetail): Figure[] {
  const overdue = d.financials.overdue_charges;
  const strip: Array<Figure | null> = [
    d.unit_count ? { label: 'Units', value: String(d.unit_count), color: colors.warm } : null,
    d.tenants.length > 0 ? { label: 'Tenants', value: String(d.tenants.length), color: colors.blue } : null,
    { label: 'Rent Roll', value: money(d.financials.active_monthly_rent), color: colors.green },
    above0(overdue) ? { label: 'Overdue', value: money(overdue), color: colors.red } : null,
    d.active_work_orders.length > 0
      ? { label: 'Work Orders', value: String(d.active_work_orders.length), color: colors.amber }
      : null,
    d.prospects.length > 0 ? { label: 'Prospects', value: String(d.prospects.length), color: colors.amber } : null,
  ];
  return strip.filter((figure): figure is Figure => figure !== null);
}

const PRIORITY_COLORS: Readonly<Record<string, string>> = {
  urgent: colors.red,
  high: colors.amber,
  medium: colors.warm,
  low: colors.muted,
};

/** urgent red, high amber, medium warm, anything else muted. */
export const priorityColor = (priority: string | undefined) =>
  (priority !== undefined && Object.hasOwn(PRIORITY_COLORS, priority) ? PRIORITY_COLORS[priority] : undefined) ??
  colors.muted;

/** A unit's facts: the values present (0 included) of bedrooms, bathrooms and area. */
export function unitFacts(u: PropertyUnit): string[] {
  return [
    u.bedrooms === undefined ? null : `${u.bedrooms} bd`,
    u.bathrooms === undefined ? null : `${u.bathrooms} ba`,
    u.sqft === undefined ? null : `${u.sqft} sqft`,
  ].filter((fact): fact is string => fact !== null);
}

/** The current rent, else the market rent, followed by "/mo", when either is non-zero. */
export function unitRent(u: PropertyUnit): string | null {
  const rent = u.current_rent || u.market_rent;
  return rent ? `${money(rent)}/mo` : null;
}

export interface DetailRow {
  readonly label: string;
  readonly value: RowValue;
  readonly emphasised?: boolean;
}

const nonZero = (value: number | undefined) => (value ? money(value) : undefined);

/** The Financials rows; the view leaves out the rows without a value. */
export function financialRows(d: PropertyDetail): DetailRow[] {
  const f = d.financials;
  const owed = d.tenants.reduce((sum, t) => sum + (t.balance ?? 0), 0);
  return [
    { label: 'Monthly Rent Roll', value: money(f.active_monthly_rent) },
    { label: 'Target Rent', value: nonZero(f.target_rent) },
    { label: 'Target Deposit', value: nonZero(f.target_deposit) },
    { label: 'Overdue', value: above0(f.overdue_charges) ? money(f.overdue_charges) : undefined, emphasised: true },
    { label: 'Pending Charges', value: above0(f.pending_charges) ? money(f.pending_charges) : undefined },
    { label: 'Outstanding Balance', value: owed > 0 ? money(owed) : undefined, emphasised: true },
  ];
}

const count = (value: number | undefined) => (value ? value.toLocaleString('en-US') : undefined);

export function specRows(d: PropertyDetail): DetailRow[] {
  const s = d.specs;
  return [
    { label: 'Address', value: d.address_line1 },
    { label: 'Address 2', value: d.address_line2 },
    { label: 'City', value: d.city },
    { label: 'State', value: d.state },
    { label: 'ZIP', value: d.zip },
    { label: 'Type', value: d.property_type },
    { label: 'Bedrooms', value: s.bedrooms || undefined },
    { label: 'Bathrooms', value: s.bathrooms || undefined },
    { label: 'Sq Ft', value: count(s.sqft) },
    { label: 'Year Built', value: s.year_built || undefined },
    { label: 'Floors', value: s.floors || undefined },
  ];
}

/** The Policies rows, or null when the section is not shown (pets unknown and no lease term). */
export function policyRows(d: PropertyDetail): DetailRow[] | null {
  const m = d.marketing;
  const hasTerm = m.lease_terms !== undefined && m.lease_terms !== '';
  if (m.pets_allowed === null && !hasTerm) return null;
  return [
    { label: 'Pets Allowed', value: m.pets_allowed === null ? undefined : m.pets_allowed ? 'Yes' : 'No' },
    { label: 'Smoking', value: m.smoking_allowed === null ? undefined : m.smoking_allowed ? 'Allowed' : 'No' },
    { label: 'Lease Term', value: hasTerm ? `${m.lease_terms} ${m.lease_terms_units || 'Months'}` : undefined },
  ];
}
