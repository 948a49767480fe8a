// The top bar's rules without rendering: which panel is open, the unseen
// notifications dot, notification ages and colours, the profile initial, and
// the jump palette's rows, highlight and "current" tag.
import { MARKETPLACE_OCCUPANT_ID, type RosterEntry } from '../../../stores/swarm-store';
import type { ViewEntry } from './shell-rules';

export type BarPanel = 'none' | 'search' | 'notifications' | 'profile';

/** Choosing the open panel again closes it. */
export const togglePanel = (open: BarPanel, chosen: Exclude<BarPanel, 'none'>): BarPanel =>
  open === chosen ? 'none' : chosen;

/** The dot shows while the newest notification is not the one seen when the panel was last opened. */
export const hasUnseen = (newestId: string | undefined, seenId: string | null): boolean =>
  newestId !== undefined && newestId !== seenId;

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** "now" under a minute, then whole minutes, hours or days; "" for an unreadable time. */
export function notificationAge(timestamp: string, now: number): string {
  const at = Date.parse(timestamp);
  if (Number.isNaN(at)) return '';
  const elapsed = Math.max(0, now - at);
  if (elapsed < MINUTE) return 'now';
  if (elapsed < HOUR) return `${Math.floor(elapsed / MINUTE)}m`;
  if (elapsed < DAY) return `${Math.floor(elapsed / HOUR)}h`;
  return `${Math.floor(elapsed / DAY)}d`;
}

const DOT_COLORS: Readonly<Record<string, string>> = {
  completion: '#34d17a',
  bot_complete: '#34d17a',
  automation_done: '#34d17a',
  failure: '#ff5a5a',
  automation_fail: '#ff5a5a',
  approval: '#FFB020',
};

export const notificationDotColor = (type: string): string =>
  Object.hasOwn(DOT_COLORS, type) ? DOT_COLORS[type]! : 'rgba(255,255,255,0.35)';

/** The upper-cased first letter of the trimmed name; "?" when there is none. */
export function profileInitial(name: unknown): string {
  const trimmed = typeof name === 'string' ? name.trim() : '';
  return trimmed === '' ? '?' : trimmed[0]!.toUpperCase();
}

export interface PaletteRow {
  readonly kind: 'companion' | 'view';
  readonly id: string;
  readonly label: string;
}

export interface PaletteInput {
  readonly query: string;
  readonly roster: readonly RosterEntry[];
  readonly views: readonly ViewEntry[];
  readonly showCompanions: boolean;
}

/** Companions (roster entries of no kind) then views whose label holds the trimmed, lower-cased query. */
export function paletteRows({ query, roster, views, showCompanions }: PaletteInput): {
  companions: PaletteRow[];
  views: PaletteRow[];
} {
  const q = query.trim().toLowerCase();
  const matches = (label: string) => label.toLowerCase().includes(q);
  return {
    companions: showCompanions
      ? roster
          .filter((entry) => entry.kind === undefined && matches(entry.label))
          .map((entry) => ({ kind: 'companion', id: entry.id, label: entry.label }))
      : [],
    views: views
      .filter((view) => matches(view.label))
      .map((view) => ({ kind: 'view', id: view.id, label: view.label })),
  };
}

/** ArrowDown (+1) and ArrowUp (-1), wrapping at the ends. */
export function stepHighlight(index: number, count: number, delta: 1 | -1): number {
  if (count === 0) return 0;
  return (((index + delta) % count) + count) % count;
}

/** The highlight kept within a list that shrank. */
export const clampHighlight = (index: number, count: number): number => Math.max(0, Math.min(index, count - 1));

/**
 * A view row is current when it is the active view, except "world" while the
 * marketplace occupant is focused: then the marketplace row is.
 */
export function isCurrentView(id: string, activeNav: string, focusedId: string | undefined): boolean {
  const marketplaceFocused = activeNav === 'world' && focusedId === MARKETPLACE_OCCUPANT_ID;
  if (id === 'marketplace') return marketplaceFocused;
  return id === activeNav && !(id === 'world' && marketplaceFocused);
}
