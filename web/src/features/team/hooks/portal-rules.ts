// The portals page's rules without rendering: the answers as the page reads
// them, a portal's colour, the activity phrases, relative times and age groups.

export interface Portal {
  readonly id: string;
  readonly status: string;
  readonly is_host: boolean;
  readonly partner_user_name: string;
  readonly partner_email: string;
  readonly last_visited_at: string | null;
}

export interface PortalAuditEvent {
  readonly id: string;
  readonly actor_user_name: string;
  readonly event_type: string;
  readonly target_resource: string | null;
  readonly timestamp: string;
}

/** An audit event with the partner of the portal it came from. */
export interface PortalActivity extends PortalAuditEvent {
  readonly partner: string;
}

const PHRASES: Readonly<Record<string, string>> = {
  invite_sent: 'sent an invite',
  invite_accepted: 'accepted the invite',
  portal_synced: 'connected worlds',
  scope_changed: 'updated sharing scope',
  file_viewed: 'viewed',
  file_edited: 'modified',
  portal_closed: 'closed the connection',
};

export const portalActivityPhrase = (type: string) =>
  Object.hasOwn(PHRASES, type) ? (PHRASES[type] ?? type) : type.replace(/_/g, ' ');

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** "just now", "<n>m ago", "<n>h ago", else the short month and day with the time, in the user's locale. */
export function relativeTime(timestamp: string, now: number, locale?: string): string {
  const at = Date.parse(timestamp);
  if (Number.isNaN(at)) return '';
  const age = now - at;
  if (age < MINUTE) return 'just now';
  if (age < HOUR) return `${Math.floor(age / MINUTE)}m ago`;
  if (age < DAY) return `${Math.floor(age / HOUR)}h ago`;
  const date = new Date(at);
  const day = date.toLocaleDateString(locale, { month: 'short', day: 'numeric' });
  const time = date.toLocaleTimeString(locale, { hour: 'numeric', minute: '2-digit' });
  return `${day} ${time}`;
}

export type AgeGroup = 'Today' | 'Yesterday' | 'Last Week' | 'Last Month' | 'Older';

export const AGE_GROUPS: readonly AgeGroup[] = ['Today', 'Yesterday', 'Last Week', 'Last Month', 'Older'];

export function ageGroup(timestamp: string, now: number): AgeGroup {
  const age = now - Date.parse(timestamp);
  if (!(age >= DAY)) return 'Today';
  if (age < 2 * DAY) return 'Yesterday';
  if (age < 7 * DAY) return 'Last Week';
  if (age < 30 * DAY) return 'Last Month';
  return 'Older';
}

/** The events by age group, in the groups' order; empty groups left out. */
export function groupActivity(events: readonly PortalActivity[], now: number) {
  const groups = new Map<AgeGroup, PortalActivity[]>();
  for (const event of events) {
    const group = ageGroup(event.timestamp, now);
    groups.set(group, [...(groups.get(group) ?? []), event]);
  }
  return AGE_GROUPS.filter((group) => groups.has(group)).map((group) => ({ group, events: groups.get(group) ?? [] }));
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const text = (value: unknown) => (typeof value === 'string' ? value : '');
const idOf = (value: Record<string, unknown>) =>
  typeof value.id === 'string' || typeof value.id === 'number' ? String(value.id) : '';
const listIn = (answer: unknown, key: string): unknown[] =>
  Array.isArray(answer) ? answer : isRecord(answer) && Array.isArray(answer[key]) ? answer[key] : [];

/** The portals of a list or pending answer (a list, or {portals}). */
export function readPortals(answer: unknown): Portal[] {
  return listIn(answer, 'portals')
    .filter(isRecord)
    .filter((p) => idOf(p) !== '')
    .map((p) => ({
      id: idOf(p),
      status: text(p.status),
      is_host: p.is_host === true,
      partner_user_name: text(p.partner_user_name),
      partner_email: text(p.partner_email),
      last_visited_at: text(p.last_visited_at) || null,
    }));
}

/** The audit events of an answer (a list, or {events}). */
export function readAudit(answer: unknown): PortalAuditEvent[] {
  return listIn(answer, 'events')
    .filter(isRecord)
    .filter((e) => !Number.isNaN(Date.parse(text(e.timestamp))))
    .map((e) => ({
      id: idOf(e),
      actor_user_name: text(e.actor_user_name),
      event_type: text(e.event_type),
      target_resource: text(e.target_resource) || null,
      timestamp: text(e.timestamp),
    }));
}

/** Every portal's events, labelled with its partner ("Unknown" without one), newest first. */
export function mergeActivity(perPortal: readonly { partner: string; events: readonly PortalAuditEvent[] }[]) {
  return perPortal
    .flatMap(({ partner, events }) => events.map((event) => ({ ...event, partner: partner || 'Unknown' })))
    .sort((a, b) => Date.parse(b.timestamp) - Date.parse(a.timestamp));
}
