// The Console's connected-app tiles: one per toolkit, a connected record
// winning, with the toolkit's display name.
import type { Connection } from '../../../lib/cloud/integrations';

export const MAX_TILES = 14;

export interface IntegrationTile {
  readonly id: string;
  readonly name: string;
  readonly connected: boolean;
}

const NAMES: Readonly<Record<string, string>> = {
  gmail: 'Gmail',
  github: 'GitHub',
  gitlab: 'GitLab',
  hubspot: 'HubSpot',
  linkedin: 'LinkedIn',
  youtube: 'YouTube',
  googlecalendar: 'Google Calendar',
  googledrive: 'Google Drive',
  googledocs: 'Google Docs',
  googlesheets: 'Google Sheets',
  googlemeet: 'Google Meet',
  googletasks: 'Google Tasks',
  notion: 'Notion',
  slack: 'Slack',
  linear: 'Linear',
  figma: 'Figma',
  quickbooks: 'QuickBooks',
  paypal: 'PayPal',
  whatsapp: 'WhatsApp',
  clickup: 'ClickUp',
};

/** A toolkit's display name: the table's, looked up by letters and digits, else its words capitalised. */
export function toolkitName(id: string): string {
  const known = NAMES[id.toLowerCase().replace(/[^a-z0-9]/g, '')];
  if (known) return known;
  return id
    .replace(/[_-]+/g, ' ')
    .trim()
    .split(/\s+/)
    .map((word) => (word ? word[0]!.toUpperCase() + word.slice(1) : word))
    .join(' ');
}

/** The record's toolkit: its own or its provider's, without a "word:" prefix, lower-cased. */
export function toolkitOf(record: Pick<Connection, 'composio_toolkit' | 'provider'>): string {
  const raw = record.composio_toolkit || record.provider;
  return raw.replace(/^\w+:/, '').trim().toLowerCase();
}

export function integrationTiles(records: readonly Connection[]): IntegrationTile[] {
  const tiles = new Map<string, IntegrationTile>();
  for (const record of records) {
    const id = toolkitOf(record);
    if (id === '') continue;
    const connected = record.status === 'connected';
    const kept = tiles.get(id);
    if (!kept || (connected && !kept.connected)) tiles.set(id, { id, name: toolkitName(id), connected });
  }
  return [...tiles.values()];
}
