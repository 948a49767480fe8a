// The words of the Connected tab's cards.
import type { DataSource } from '../api/org-data';

/** "Sync error", "Syncing...", or "Connected" with the last sync's date in the user's locale. */
export function sourceStatusLine(source: DataSource, locale?: string): string {
  if (source.sync_error) return 'Sync error';
  if (source.sync_status === 'syncing') return 'Syncing...';
  if (!source.last_synced_at) return 'Connected';
  const date = new Date(source.last_synced_at);
  if (Number.isNaN(date.getTime())) return 'Connected';
  return `Connected — ${date.toLocaleDateString(locale, { month: 'numeric', day: 'numeric', year: 'numeric' })}`;
}

/** "api_key" → "api key". */
export const credentialName = (name: string): string => name.replace(/_/g, ' ');
