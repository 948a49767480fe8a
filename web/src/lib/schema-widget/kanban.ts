// The kanban board's rules: which column a card is in, which columns show and
// in what order, where a dragged column lands, and what a rename keeps.
import type { DataRecord } from './schema';

/** Record id → the column it was moved to here, ahead of its stored value. */
export type Overrides = ReadonlyMap<string, string>;

const textOf = (value: unknown): string | undefined =>
  value === undefined || value === null || value === '' ? undefined : String(value);

/** The record's stored column, as text; none when the field is missing. */
export const storedColumn = (record: DataRecord, groupField: string): string | undefined =>
  textOf(record.data[groupField]);

/** The record's column now: its override, else its stored value. */
export const columnOf = (record: DataRecord, groupField: string, overrides: Overrides): string | undefined =>
  overrides.get(record.id) ?? storedColumn(record, groupField);

const once = (names: Iterable<string | undefined>): string[] => [
  ...new Set([...names].filter((name): name is string => name !== undefined)),
];

/** Every record's column now, then the configured columns, each once. */
export const presentNames = (
  records: readonly DataRecord[],
  groupField: string,
  overrides: Overrides,
  configured: readonly string[],
): string[] => once([...records.map((record) => columnOf(record, groupField, overrides)), ...configured]);

/** The order set when records first arrive: the configured columns, then the records' values. */
export const firstOrder = (
  records: readonly DataRecord[],
  groupField: string,
  configured: readonly string[],
): string[] => once([...configured, ...records.map((record) => storedColumn(record, groupField))]);

/** The columns shown: the order, then present names it lacks; before an order, the present names. */
export const shownColumns = (order: readonly string[] | null, present: readonly string[]): string[] =>
  order === null ? [...present] : [...order, ...present.filter((name) => !order.includes(name))];

/**
 * The order after dropping `column` at the drop index `to`: nothing changes
 * when the column is not in the order or is dropped beside its own place.
 */
export function reorderColumns(order: readonly string[], column: string, to: number): string[] {
  const from = order.indexOf(column);
  if (from < 0 || to === from || to === from + 1) return [...order];
  const next = order.filter((_, i) => i !== from);
  next.splice(to > from ? to - 1 : to, 0, column);
  return next;
}

export interface Span {
  readonly left: number;
  readonly right: number;
}

/** The drop index for a pointer at `x`: before the column it is over when left of its centre, else after. */
export function dropIndexAt(x: number, columns: readonly Span[]): number | null {
  const over = columns.findIndex((span) => x >= span.left && x <= span.right);
  if (over < 0) return null;
  const span = columns[over]!;
  return x < (span.left + span.right) / 2 ? over : over + 1;
}

/** The new name a rename keeps, blanks and all; none when it is blank or unchanged. */
export const renamedTo = (oldName: string, typed: string): string | null =>
  typed.trim() === '' || typed === oldName ? null : typed;

/** The shown order with one name replaced. */
export const renameInOrder = (order: readonly string[], from: string, to: string): string[] =>
  order.map((name) => (name === from ? to : name));

export const MOVE_FAILED = "Couldn't move that card. It's back where it was — try again.";
export const RENAME_FAILED = "Couldn't rename that column. It's back to its old name — try again.";
export const renamePartlyFailed = (count: number) =>
  `Couldn't rename ${count} of those cards — they kept the old name. Try again.`;
export const CARD_SAVE_FAILED = "Couldn't save that card. Your edit wasn't applied — try again.";
