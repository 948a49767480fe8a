// The cloud sends a verb's arguments as loose JSON in snake_case; native
// commands take typed camelCase keys. These conversions are the only ones
// the verb tables use, so every table row reads as one line.

export type Args = Readonly<Record<string, unknown>>;

const absent = (value: unknown) => value === undefined || value === null;

/** The value's text form; empty when absent. */
export const text = (value: unknown): string => (absent(value) ? '' : String(value));

/** The value's text form; null when absent or empty. */
export const textOrNull = (value: unknown): string | null => {
  const written = text(value);
  return written === '' ? null : written;
};

/** The value when it is a number, else null. */
export const numberOrNull = (value: unknown): number | null => (typeof value === 'number' ? value : null);

/**
 * The numeric conversion. A missing value gives NaN, which travels to the host
 * as null and is refused there as an ill-typed argument.
 */
export const number = (value: unknown): number => (absent(value) ? Number.NaN : Number(value));

/** The numeric conversion, or `fallback` when the value is absent. */
export const numberOr = (value: unknown, fallback: number): number => (absent(value) ? fallback : Number(value));

/** True only for exactly true (not the text "true"). */
export const flag = (value: unknown): boolean => value === true;

export const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** A rejection's text: an error's message, a plain string as it is. */
export function failureText(reason: unknown): string {
  if (reason instanceof Error) return reason.message;
  if (typeof reason === 'string') return reason;
  if (isRecord(reason) && typeof reason.message === 'string') return reason.message;
  return String(reason);
}
