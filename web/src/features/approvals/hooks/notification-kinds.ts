// What each kind of notification looks like on a toast and how long it stays.
import { palette } from '../../../lib/kit';
import type { AppNotification } from '../../../stores/notification-store';

export const APPROVAL_TYPES: ReadonlySet<string> = new Set(['approval', 'app_grant', 'machine_access']);
export const ERROR_TYPES: ReadonlySet<string> = new Set(['failure', 'automation_fail']);
/** Toasts that open the library when pressed. */
export const LIBRARY_TYPES: ReadonlySet<string> = new Set(['artifact', 'work_report']);

export const isApprovalType = (type: string) => APPROVAL_TYPES.has(type);
export const isErrorType = (type: string) => ERROR_TYPES.has(type);

const lightBlue = '#7cc4ff';
const lightGreen = '#6ee7a8';
const lightRed = '#fca5a5';

export const BADGES: Readonly<Record<string, { readonly label: string; readonly color: string }>> = {
  dispatch: { label: 'dispatch', color: lightBlue },
  completion: { label: 'done', color: lightGreen },
  failure: { label: 'error', color: lightRed },
  bot_spawn: { label: 'bot', color: '#c4b5fd' },
  bot_complete: { label: 'bot done', color: lightGreen },
  approval: { label: 'approval', color: palette.amber },
  automation: { label: 'auto', color: lightBlue },
  automation_done: { label: 'auto done', color: lightGreen },
  automation_fail: { label: 'auto fail', color: lightRed },
  knowledge: { label: 'documents', color: '#5eead4' },
  artifact: { label: 'artifact', color: palette.accent },
  app_grant: { label: 'app access', color: palette.accent },
  machine_access: { label: 'this mac', color: palette.accent },
};

export const ERROR_TOAST_MS = 6000;
export const TOAST_MS = 4000;

/** How long a new notification's toast stays (Infinity: until dismissed or answered); null for no toast. */
export function toastDuration(notification: Pick<AppNotification, 'type'>, business: boolean): number | null {
  const approval = isApprovalType(notification.type);
  if (!business) return approval ? null : Infinity;
  if (approval) return Infinity;
  return isErrorType(notification.type) ? ERROR_TOAST_MS : TOAST_MS;
}

/** "HH:MM" in local time, 24-hour. */
export function clockTime(iso: string): string {
  const at = new Date(iso);
  if (Number.isNaN(at.getTime())) return '';
  const two = (n: number) => String(n).padStart(2, '0');
  return `${two(at.getHours())}:${two(at.getMinutes())}`;
}
