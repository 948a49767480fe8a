// How a record's fields read in its detail popover, where the popover sits,
// and what an inline edit saves.
import { NOTHING, withSeparators } from './aggregate';

export const POPOVER_WIDTH = 360;
export const POPOVER_HEIGHT = 400;

export interface Anchor {
  readonly left: number;
  readonly bottom: number;
}

/** Below the anchor and kept inside the window; none without an anchor (the panel is centred). */
export function popoverPlacement(
  anchor: Anchor | null,
  window: { readonly width: number; readonly height: number },
): { top: number; left: number } | null {
  if (anchor === null) return null;
  return {
    top: Math.min(anchor.bottom + 8, window.height - POPOVER_HEIGHT),
    left: Math.min(anchor.left, window.width - POPOVER_WIDTH),
  };
}

/** "due_date" reads "Due Date". */
export const fieldLabel = (field: string): string =>
  field
    .replace(/_/g, ' ')
    .split(' ')
    .map((word) => (word === '' ? word : word[0]!.toUpperCase() + word.slice(1)))
    .join(' ');

const STARTS_WITH_DATE = /^\d{4}-\d{2}-\d{2}/;
const DATE_ONLY = /^\d{4}-\d{2}-\d{2}$/;
const MEDIUM: Intl.DateTimeFormatOptions = { month: 'short', day: 'numeric', year: 'numeric' };

/** Short month, day and year in the page's time zone; a bare date is that calendar day. */
export function mediumDate(text: string): string | null {
  const time = Date.parse(text);
  if (Number.isNaN(time)) return null;
  return new Date(time).toLocaleDateString('en-US', { ...MEDIUM, timeZone: DATE_ONLY.test(text) ? 'UTC' : undefined });
}

/** A field's value as the popover shows it. */
export function valueText(value: unknown): string {
  if (value === undefined || value === null) return NOTHING;
  if (typeof value === 'boolean') return value ? 'Yes' : 'No';
  if (typeof value === 'number') return withSeparators(value);
  if (typeof value === 'string') return (STARTS_WITH_DATE.test(value) && mediumDate(value)) || value;
  if (Array.isArray(value)) return value.map((item) => String(item)).join(', ');
  if (typeof value === 'object') return JSON.stringify(value);
  return String(value);
}

/** What an edit's input starts with: the value itself, not its shown form. */
export function editText(value: unknown): string {
  if (value === undefined || value === null) return '';
  if (typeof value === 'object') return JSON.stringify(value);
  return String(value);
}

/** The edited text as the old value's kind: a number that reads as one, a boolean from "true" or "1", else text. */
export function coerceEdit(old: unknown, text: string): unknown {
  if (typeof old === 'number') {
    const parsed = text.trim() === '' ? Number.NaN : Number(text);
    return Number.isFinite(parsed) ? parsed : text;
  }
  if (typeof old === 'boolean') return text === 'true' || text === '1';
  return text;
}
