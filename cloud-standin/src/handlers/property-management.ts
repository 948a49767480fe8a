// The business tenant's property-management records the interface reads:
// its contacts, matched by a search over name, e-mail and phone.
import { ok } from '../http';
import { callerOf, type CallContext, type HandlerTable } from './types';

export interface ContactRecord {
  readonly id: string;
  readonly name: string;
  readonly type: 'prospect' | 'tenant' | 'vendor' | 'owner';
  readonly email: string | null;
  readonly phone: string;
}

export const BUSINESS_CONTACTS: readonly ContactRecord[] = [
  { id: 'ct-elm-prospect', name: 'Elm Prospect', type: 'prospect', email: 'prospect@elm.test', phone: '+16015551234' },
  { id: 'ct-oak-tenant', name: 'Oak Tenant', type: 'tenant', email: 'tenant@oak.test', phone: '+13125550555' },
  { id: 'ct-vendor-desk', name: 'Vendor Desk', type: 'vendor', email: null, phone: '+15125550100' },
  { id: 'ct-pine-owner', name: 'Pine Owner', type: 'owner', email: 'owner@pine.test', phone: '+14155550199' },
];

const DEFAULT_LIMIT = 50;

export function searchContacts(
  contacts: readonly ContactRecord[],
  { search, type, limit }: { search: string; type: string; limit: number },
) {
  const needle = search.trim().toLowerCase();
  const matched = contacts.filter(
    (c) =>
      (type === '' || type === 'all' || c.type === type) &&
      (needle === '' || [c.name, c.email ?? '', c.phone].some((field) => field.toLowerCase().includes(needle))),
  );
  return { contacts: matched.slice(0, limit), total: matched.length };
}

function listContacts(call: CallContext) {
  const { tenant } = callerOf(call);
  const asked = Number(call.query.get('limit'));
  const limit = Number.isInteger(asked) && asked > 0 ? asked : DEFAULT_LIMIT;
  const contacts = tenant.type === 'business' ? BUSINESS_CONTACTS : [];
  return ok(
    searchContacts(contacts, { search: call.query.get('search') ?? '', type: call.query.get('type') ?? '', limit }),
  );
}

export const propertyManagementHandlers: HandlerTable = {
  'propertyContacts.list': { handle: listContacts },
};
