// Reading the Library's cloud records: every field is outside input, so each
// is read as the type the views need or as absent.
export type CloudRecord = Readonly<Record<string, unknown>>;

export const isRecord = (value: unknown): value is CloudRecord =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

export const textOf = (value: unknown): string => (typeof value === 'string' ? value : '');

export const listOf = (value: unknown): readonly CloudRecord[] => (Array.isArray(value) ? value.filter(isRecord) : []);

export const namesOf = (value: unknown): readonly string[] =>
  Array.isArray(value) ? value.filter((each): each is string => typeof each === 'string' && each !== '') : [];

/** A list answer: the list itself, or the list under `field` of an object. */
export function rowsOf(answer: unknown, field: string): readonly CloudRecord[] {
  if (Array.isArray(answer)) return listOf(answer);
  return isRecord(answer) ? listOf(answer[field]) : [];
}
