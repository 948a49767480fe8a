// Rows of keys and values, and the JSON text they stand for.

export interface KeyValueRow {
  readonly key: string;
  readonly value: string;
}

export const emptyRows = (): KeyValueRow[] => [{ key: '', value: '' }];

/** The rows with a key as one object, two-space JSON; no such row is the empty text. */
export function pairsToJson(rows: readonly KeyValueRow[]): string {
  const object: Record<string, string> = {};
  let any = false;
  for (const row of rows) {
    if (row.key.trim() === '') continue;
    object[row.key] = row.value;
    any = true;
  }
  return any ? JSON.stringify(object, null, 2) : '';
}

/** One row per key of a JSON object; anything else, unparsable text included, is one empty row. */
export function jsonToPairs(text: string): KeyValueRow[] {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return emptyRows();
  }
  if (!isPlainObject(parsed)) return emptyRows();
  return Object.entries(parsed).map(([key, value]) => ({
    key,
    value: typeof value === 'string' ? value : JSON.stringify(value),
  }));
}

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/** A stored JSON part: a text as it is, an object as two-space JSON, nothing as the empty text. */
export function jsonText(value: unknown): string {
  if (value === undefined || value === null) return '';
  if (typeof value === 'string') return value;
  return JSON.stringify(value, null, 2);
}

/** A stored JSON part as an object: a text is parsed; anything unreadable is undefined. */
export function parsedObject(value: unknown): Record<string, unknown> | undefined {
  if (typeof value === 'string') {
    try {
      const parsed: unknown = JSON.parse(value);
      return isPlainObject(parsed) ? parsed : undefined;
    } catch {
      return undefined;
    }
  }
  return isPlainObject(value) ? value : undefined;
}
