// The contacts list, the counts of its type chips, and a contact's detail by type.
import { useQuery } from '@tanstack/react-query';
import { directApi } from '../../../lib/cloud/api';
import {
  readContactList,
  readOwnerDetail,
  readProspectDetail,
  readTenantDetail,
  type OwnerDetail,
  type ProspectDetail,
  type TenantDetail,
} from '../hooks/pm-records';
import { businessKeys, viewLifetime } from './keys';

export const CONTACTS_LIMIT = 100;

export const COUNTED_TYPES = ['all', 'tenant', 'prospect', 'owner'] as const;
export type CountedType = (typeof COUNTED_TYPES)[number];

export const fetchContacts = async (search: string, type: string) =>
  readContactList(await directApi.propertyManagement.contacts({ search, type, limit: CONTACTS_LIMIT }));

export const useContacts = (search: string, type: string, enabled: boolean) =>
  useQuery({
    queryKey: businessKeys.contacts(search, type),
    queryFn: () => fetchContacts(search, type),
    enabled,
    ...viewLifetime,
  });

/** The four totals, asked together; any failure gives no counts at all. */
export const useContactCounts = () =>
  useQuery({
    queryKey: businessKeys.contactCounts,
    queryFn: async (): Promise<Record<CountedType, number | undefined>> => {
      const answers = await Promise.all(COUNTED_TYPES.map((type) => fetchContacts('', type)));
      return Object.fromEntries(COUNTED_TYPES.map((type, index) => [type, answers[index]?.total])) as Record<
        CountedType,
        number | undefined
      >;
    },
    ...viewLifetime,
  });

export type ContactDetail =
  | { readonly type: 'owner'; readonly detail: OwnerDetail }
  | { readonly type: 'prospect'; readonly detail: ProspectDetail }
  | { readonly type: 'tenant'; readonly detail: TenantDetail };

async function fetchContactDetail(type: string, id: string): Promise<ContactDetail | null> {
  const pm = directApi.propertyManagement;
  if (type === 'owner') {
    const detail = readOwnerDetail(await pm.owner(id));
    return detail && { type, detail };
  }
  if (type === 'prospect') {
    const detail = readProspectDetail(await pm.prospect(id));
    return detail && { type, detail };
  }
  const detail = readTenantDetail(await pm.tenant(id));
  return detail && { type: 'tenant', detail };
}

export const hasDetail = (type: string | undefined): boolean =>
  type === 'owner' || type === 'prospect' || type === 'tenant';

/** Keyed by type and id, read each time a contact is chosen; none for a type without a body. */
export const useContactDetail = (type: string | undefined, id: string) =>
  useQuery({
    queryKey: businessKeys.contactDetail(type ?? '', id),
    queryFn: () => fetchContactDetail(type ?? '', id),
    enabled: hasDetail(type) && id !== '',
    ...viewLifetime,
  });
