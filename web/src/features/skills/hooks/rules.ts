// The skills view's rules: which skills show, the counts' words, the names of
// documents made from files, what may be inserted, the delete check, the
// integration tiles and links, and the validation request.
import type { CatalogueToolkit, Connection } from '../../../lib/cloud/integrations';
import type { CustomIntegration, IntegrationLink, Skill } from '../api/records';

export const GUIDE_SLUG = 'skill-builder-guide';

/** Never the guide; by name or description, in lower case. */
export function visibleSkills(skills: readonly Skill[], search: string): Skill[] {
  const needle = search.toLowerCase();
  return skills
    .filter((skill) => skill.slug !== GUIDE_SLUG)
    .filter(
      (skill) =>
        needle === '' || skill.name.toLowerCase().includes(needle) || skill.description.toLowerCase().includes(needle),
    );
}

export const countText = (count: number, one: string) => `${count} ${count === 1 ? one : `${one}s`}`;

/** Only names ending in .md or .txt, in any case. */
export const takesFile = (name: string) => /\.(md|txt)$/i.test(name);

/** The first heading line's text; else the file name without a lower-case .md or .txt ending. */
export function documentName(fileName: string, content: string): string {
  for (const line of content.split(/\r?\n/)) {
    const heading = /^#\s+(.*)$/.exec(line);
    if (heading) {
      const name = heading[1]?.trim() ?? '';
      if (name !== '') return name;
    }
  }
  return fileName.replace(/\.(md|txt)$/, '');
}

/** Runs of non-white-space. */
export const wordCount = (content: string) => content.match(/\S+/g)?.length ?? 0;

/** An upload whose text can become a document. */
export const insertableType = (mime: string) =>
  mime.startsWith('text/') || ['markdown', 'json', 'yaml', 'xml'].some((kind) => mime.includes(kind));

export const deleteConfirmed = (typed: string, name: string) =>
  typed.trim().toLowerCase() === name.trim().toLowerCase();

export const sameLink = (a: IntegrationLink, b: IntegrationLink) =>
  a.integration_type === b.integration_type &&
  (a.integration_type === 'custom'
    ? a.custom_integration_id === b.custom_integration_id
    : a.composio_toolkit === b.composio_toolkit);

export function toggleLink(selection: readonly IntegrationLink[], link: IntegrationLink): IntegrationLink[] {
  return selection.some((each) => sameLink(each, link))
    ? selection.filter((each) => !sameLink(each, link))
    : [...selection, link];
}

export const customLink = (id: string): IntegrationLink => ({
  integration_type: 'custom',
  custom_integration_id: id,
  composio_toolkit: null,
});
export const toolkitLink = (toolkit: string): IntegrationLink => ({
  integration_type: 'composio',
  composio_toolkit: toolkit,
  custom_integration_id: null,
});

export interface ToolkitTile {
  readonly toolkit: string;
  readonly name: string;
  readonly logo: string | null;
  /** Shown without a logo. */
  readonly letter: string;
}

/** Connected integrations as tiles, named from the catalog by toolkit id. */
export function toolkitTiles(connected: readonly Connection[], catalog: readonly CatalogueToolkit[]): ToolkitTile[] {
  const known = new Map(catalog.map((entry) => [entry.id, entry]));
  const tiles: ToolkitTile[] = [];
  for (const entry of connected) {
    const toolkit = entry.composio_toolkit || entry.provider;
    if (toolkit === '' || tiles.some((tile) => tile.toolkit === toolkit)) continue;
    const match = known.get(toolkit);
    tiles.push({
      toolkit,
      name: match?.name ?? toolkit,
      logo: match?.logo ?? null,
      letter: toolkit.charAt(0).toUpperCase(),
    });
  }
  return tiles;
}

/** The customs among the selection. */
export const selectedCustoms = (customs: readonly CustomIntegration[], selection: readonly IntegrationLink[]) =>
  customs.filter((custom) => selection.some((link) => sameLink(link, customLink(custom.id))));

export const VALIDATE_SOURCE = 'validate_integration';

export function validateMessage(custom: CustomIntegration): string {
  const docs = custom.docs_url ? ` with docs at ${custom.docs_url}` : '';
  return `I just set up a custom integration called "${custom.service_name}" at ${custom.base_url}${docs}. Please validate my credentials and document all available API endpoints for my team.`;
}
