// The contact types as the contacts view shows them.
import { businessPalette as colors } from '../../../lib/kit';

export const CONTACT_CHIPS = ['all', 'tenant', 'prospect', 'owner'] as const;
export type ContactChip = (typeof CONTACT_CHIPS)[number];

const TYPE_COLORS: Readonly<Record<string, string>> = {
  all: colors.warm,
  tenant: colors.blue,
  prospect: colors.amber,
  owner: colors.purple,
  vendor: colors.green,
};

/** A type's colour; muted for a type the view does not know. */
export const contactTypeColor = (type: string | undefined) =>
  (type !== undefined && Object.hasOwn(TYPE_COLORS, type) ? TYPE_COLORS[type] : undefined) ?? colors.muted;

/** Below this window width the list and a contact's detail take turns. */
export const CONTACTS_SIDE_BY_SIDE_WIDTH = 640;

/** Changes of the search or the type settle this long before the list is read. */
export const CONTACTS_LOAD_DELAY_MS = 300;
