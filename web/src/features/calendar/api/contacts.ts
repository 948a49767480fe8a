// Guest suggestions from the business contacts: only those with an e-mail can be invited.
import { directApi } from '../../../lib/cloud/api';

export interface GuestContact {
  readonly id: string;
  readonly name: string;
  readonly email: string;
}

export const GUEST_SEARCH_LIMIT = 8;

export async function searchGuestContacts(search: string): Promise<GuestContact[]> {
  const answer = await directApi.propertyManagement.contacts({ search, limit: GUEST_SEARCH_LIMIT });
  const list = (answer as { contacts?: unknown } | null)?.contacts;
  if (!Array.isArray(list)) return [];
  return list
    .filter((c): c is Record<string, unknown> => typeof c === 'object' && c !== null)
    .filter((c) => typeof c.email === 'string' && c.email !== '')
    .map((c) => ({
      id: String(c.id ?? c.email),
      name: typeof c.name === 'string' ? c.name : '',
      email: String(c.email),
    }));
}
