// The catalogue as the integrations view shows it: cards with their blurbs and
// groups, the chips with their counts, the filter, and the view's labels.
import { toolkitLogoUrl } from '../../../lib/favicon';
import type { CatalogueToolkit, Connection } from '../../../lib/cloud/integrations';
import {
  CATEGORY_OF_TAG,
  CURATED_BLURBS,
  HIDDEN_TOOLKITS,
  INTEGRATION_CATEGORIES,
  type IntegrationCategory,
} from './catalogue-tables';

export const MAX_VENDOR_BLURB = 140;
export const SEARCH_DEBOUNCE_MS = 150;
export const MIN_SKELETON_MS = 700;
export const SKELETON_CARDS = 8;

export type BlurbSource = 'curated' | 'vendor' | 'template';

export interface CatalogCard {
  readonly id: string;
  readonly name: string;
  readonly logo: string;
  readonly blurb: string;
  readonly blurbSource: BlurbSource;
  readonly category: IntegrationCategory;
  readonly connected: boolean;
}

/** A full stop, exclamation or question mark that ends a sentence inside the text. */
const SENTENCE_END = /[.!?](\s|$)/;

/** The vendor's description when it reads as one short sentence of its own, without its full stop. */
function vendorBlurb(description: string | null, name: string): string | null {
  const trimmed = (description ?? '').trim();
  if (trimmed === '' || trimmed.length > MAX_VENDOR_BLURB) return null;
  const text = trimmed.endsWith('.') ? trimmed.slice(0, -1) : trimmed;
  if (SENTENCE_END.test(text) || text.toLowerCase() === name.toLowerCase()) return null;
  return text;
}

export function integrationBlurb(toolkit: Pick<CatalogueToolkit, 'id' | 'name' | 'description'>): {
  readonly text: string;
  readonly source: BlurbSource;
} {
  const curated = CURATED_BLURBS[toolkit.id];
  if (curated !== undefined) return { text: curated, source: 'curated' };
  const vendor = vendorBlurb(toolkit.description, toolkit.name);
  if (vendor !== null) return { text: vendor, source: 'vendor' };
  return { text: `Connect your ${toolkit.name}`, source: 'template' };
}

/** A blurb as a card shows it: with exactly one full stop at its end. */
export const shownBlurb = (blurb: string): string => `${blurb.replace(/\.+$/, '')}.`;

/** The group of the first tag the table knows; none gives "Other". */
export function categoryOf(tags: readonly string[]): IntegrationCategory {
  for (const tag of tags) {
    const group = CATEGORY_OF_TAG[tag.trim().toLowerCase()];
    if (group !== undefined) return group;
  }
  return 'Other';
}

export function toCatalogCard(toolkit: CatalogueToolkit, connected: ReadonlySet<string>): CatalogCard {
  const blurb = integrationBlurb(toolkit);
  return {
    id: toolkit.id,
    name: toolkit.name,
    logo: toolkitLogoUrl(toolkit.id, toolkit.logo),
    blurb: blurb.text,
    blurbSource: blurb.source,
    category: categoryOf(toolkit.categories),
    connected: connected.has(toolkit.id),
  };
}

/** The cards offered, in catalogue order, without the hidden toolkits. */
export const catalogueCards = (toolkits: readonly CatalogueToolkit[], connected: ReadonlySet<string>): CatalogCard[] =>
  toolkits.filter((toolkit) => !HIDDEN_TOOLKITS.has(toolkit.id)).map((toolkit) => toCatalogCard(toolkit, connected));

export type CategoryChoice = 'all' | IntegrationCategory;

export interface Chip {
  readonly id: CategoryChoice;
  readonly label: string;
  readonly count: number;
}

const countFormat = new Intl.NumberFormat('en-US');
export const countText = (count: number): string => countFormat.format(count);

/** "All", then every group with its count; "Other" only when it has cards. */
export function categoryChips(cards: readonly CatalogCard[]): Chip[] {
  const groups = INTEGRATION_CATEGORIES.map((group) => ({
    id: group,
    label: group,
    count: cards.filter((card) => card.category === group).length,
  })).filter((chip) => chip.id !== 'Other' || chip.count > 0);
  return [{ id: 'all', label: 'All', count: cards.length }, ...groups];
}

/** The cards of the chosen group whose name or blurb holds the search text. */
export function filterCards(cards: readonly CatalogCard[], choice: CategoryChoice, search: string): CatalogCard[] {
  const needle = search.trim().toLowerCase();
  return cards.filter(
    (card) =>
      (choice === 'all' || card.category === choice) &&
      (needle === '' || card.name.toLowerCase().includes(needle) || card.blurb.toLowerCase().includes(needle)),
  );
}

/** What the catalogue says when the filter leaves nothing. */
export const noMatchText = (search: string): string =>
  search.trim() !== '' ? `Nothing matches '${search}'.` : 'No integrations in this category yet.';

export const connectedLabel = (connections: number, dataSources: number): string =>
  `Connected (${connections + dataSources})`;

export function integrationsFocusPath(tab: 'browse' | 'connected', choice: CategoryChoice): string {
  if (tab === 'connected') return 'Integrations — managing connected integrations';
  if (choice !== 'all') return `Integrations — browsing ${choice} integrations`;
  return 'Integrations — browsing integration catalog';
}

/** A connection's toolkit, name and logo, from the catalogue when it lists the toolkit. */
export function connectionFace(
  connection: Connection,
  toolkits: readonly CatalogueToolkit[],
): { readonly toolkit: string; readonly name: string; readonly logo: string } {
  const toolkit = connection.composio_toolkit || connection.provider;
  const entry = toolkits.find((each) => each.id === toolkit);
  return { toolkit, name: entry?.name ?? toolkit, logo: toolkitLogoUrl(toolkit, entry?.logo ?? null) };
}
