// The team view's rules without rendering: the answer as the view reads it, the
// role labels, which rows can be changed, and the visible-tabs toggle.

export interface TeamUser {
  readonly id: string;
  readonly name: string;
  readonly email: string;
  readonly role: string;
  readonly user_type: string;
  readonly is_current_user: boolean;
  /** Null for every tab, else the tab ids the user may see. */
  readonly nav_scopes: readonly string[] | null;
}

export interface Team {
  readonly members: readonly TeamUser[];
  readonly seatsUsed: number;
  readonly seatsMax: number;
}

export const ROLE_LABELS: Readonly<Record<string, string>> = {
  admin: 'Admin',
  member: 'Member',
  team_member: 'Member',
  owner: 'Admin',
};

/** The roles an invitation or a role change can give, in the order offered. */
export const ROLE_CHOICES = [
  { value: 'member', label: 'Member' },
  { value: 'admin', label: 'Admin' },
] as const;

export const roleLabel = (role: string) => (Object.hasOwn(ROLE_LABELS, role) ? ROLE_LABELS[role] : role);

/** The navigation tabs a user can be given, with their labels. */
export const NAV_TAB_SCOPES = [
  { id: 'world', label: 'Dashboard' },
  { id: 'communications', label: 'Comms' },
  { id: 'calendar', label: 'Calendar' },
  { id: 'contacts', label: 'Contacts' },
  { id: 'pm-properties', label: 'Properties' },
  { id: 'pm-leases', label: 'Leases' },
  { id: 'pm-work-orders', label: 'Work Orders' },
  { id: 'knowledge', label: 'Knowledge' },
  { id: 'integrations', label: 'Integrations' },
  { id: 'portals', label: 'Team' },
  { id: 'dashboard', label: 'Configure' },
  { id: 'settings', label: 'Settings' },
] as const;

const ALL_TAB_IDS: readonly string[] = NAV_TAB_SCOPES.map((tab) => tab.id);

export const DEFAULT_SEATS_MAX = 10;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const text = (value: unknown) => (typeof value === 'string' ? value : '');
const count = (value: unknown, fallback: number) =>
  typeof value === 'number' && Number.isFinite(value) ? value : fallback;

function toUser(value: unknown): TeamUser | null {
  if (!isRecord(value) || (typeof value.id !== 'string' && typeof value.id !== 'number')) return null;
  const scopes = Array.isArray(value.nav_scopes)
    ? value.nav_scopes.filter((id): id is string => typeof id === 'string')
    : null;
  return {
    id: String(value.id),
    name: text(value.name),
    email: text(value.email),
    role: text(value.role),
    user_type: text(value.user_type),
    is_current_user: value.is_current_user === true,
    nav_scopes: scopes,
  };
}

/** The team answer; anything but an object is a failed read. */
export function readTeam(answer: unknown): Team {
  if (!isRecord(answer)) throw new Error('The cloud answered no team.');
  const members = Array.isArray(answer.members) ? answer.members.map(toUser).filter((u) => u !== null) : [];
  return {
    members,
    seatsUsed: count(answer.seats_used, 0),
    seatsMax: count(answer.seats_max, DEFAULT_SEATS_MAX),
  };
}

/** Only users who are neither the current user nor the owner can be changed from the list. */
export const canManage = (user: TeamUser) => !user.is_current_user && user.user_type !== 'owner';

/** Whether the tab shows as on for this user. */
export const tabShown = (user: TeamUser, id: string) => user.nav_scopes === null || user.nav_scopes.includes(id);

/**
 * The scopes to send after toggling one tab: null (every tab) only when every
 * known tab is in the result, so unknown ids never widen a user's access.
 */
export function toggledScopes(current: readonly string[] | null, id: string): string[] | null {
  const start = current ?? ALL_TAB_IDS;
  const next = start.includes(id) ? start.filter((scope) => scope !== id) : [...start, id];
  return ALL_TAB_IDS.every((scope) => next.includes(scope)) ? null : next;
}

/** The line under the heading, such as "2 / 10 seats used". */
export const seatsLine = (team: Team) => `${team.seatsUsed} / ${team.seatsMax} seats used`;

/** The avatar's letter: the name's first, upper-cased, or "?". */
export const avatarLetter = (name: string) => (name ? name.charAt(0).toUpperCase() : '?');
