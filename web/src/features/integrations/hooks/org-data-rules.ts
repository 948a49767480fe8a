// What the organization data view says of its sources and records.

export const SOURCE_TYPES = [
  { value: 'propertyware', label: 'PropertyWare' },
  { value: 'appfolio', label: 'AppFolio' },
  { value: 'buildium', label: 'Buildium' },
  { value: 'quickbooks', label: 'QuickBooks' },
] as const;

/** "1 source connected", "2 sources connected". */
export const sourcesLine = (count: number) => `${count} source${count > 1 ? 's' : ''} connected`;

/** The type's name with an "s", whatever its plural. */
export const typeLabel = (type: string) => `${type}s`;

/** A field's value as shown: objects as JSON, a missing value as a dash. */
export function fieldText(value: unknown): string {
  if (value === null || value === undefined) return '—';
  if (typeof value === 'object') return JSON.stringify(value);
  return String(value);
}

/** How long after starting a sync the lists are read again. */
export const SYNC_RELOAD_MS = 3_000;
