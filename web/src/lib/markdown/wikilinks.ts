// "[[Title]]" links between knowledge entries: turned into ordinary Markdown
// links before parsing (never inside code), and resolved against the user's
// entries by title, then by slug.

export const WIKILINK_PREFIX = '#wikilink/';

// Fenced blocks first so a span's backtick never pairs with a fence's.
const CODE = /```[\s\S]*?```|`[^`\n]*`/g;
const WIKILINK = /\[\[([^\]]+)\]\]/g;

const linkText = (name: string) => name.replace(/[\\[\]]/g, (c) => `\\${c}`);

function linkOutsideCode(text: string): string {
  return text.replace(
    WIKILINK,
    (_, name: string) => `[${linkText(name)}](${WIKILINK_PREFIX}${encodeURIComponent(name.trim())})`,
  );
}

/** `content` with every wikilink outside code spans and fenced blocks written as a Markdown link. */
export function prepareWikilinks(content: string): string {
  let out = '';
  let at = 0;
  for (const match of content.matchAll(CODE)) {
    out += linkOutsideCode(content.slice(at, match.index)) + match[0];
    at = match.index + match[0].length;
  }
  return out + linkOutsideCode(content.slice(at));
}

/** The linked name of a wikilink address, or null for any other address. */
export function wikilinkName(href: string | null | undefined): string | null {
  if (!href?.startsWith(WIKILINK_PREFIX)) return null;
  try {
    return decodeURIComponent(href.slice(WIKILINK_PREFIX.length));
  } catch {
    return null;
  }
}

export interface LinkIndex {
  readonly byTitle: ReadonlyMap<string, string>;
  readonly bySlug: ReadonlyMap<string, string>;
}

export const EMPTY_LINK_INDEX: LinkIndex = { byTitle: new Map(), bySlug: new Map() };

const text = (value: unknown) => (typeof value === 'string' ? value : null);

/** The index of a knowledge listing; records without an id are left out. */
export function buildLinkIndex(listing: unknown): LinkIndex {
  const byTitle = new Map<string, string>();
  const bySlug = new Map<string, string>();
  if (!Array.isArray(listing)) return EMPTY_LINK_INDEX;
  for (const record of listing as unknown[]) {
    if (typeof record !== 'object' || record === null) continue;
    const fields = record as Record<string, unknown>;
    const id = text(fields.id);
    if (!id) continue;
    const title = text(fields.title);
    const slug = text(fields.slug);
    if (title && !byTitle.has(title.toLowerCase())) byTitle.set(title.toLowerCase(), id);
    if (slug && !bySlug.has(slug)) bySlug.set(slug, id);
  }
  return { byTitle, bySlug };
}

/** The entry id a wikilink names: by title (any case), else by slug; null when none matches. */
export function resolveWikilink(index: LinkIndex, name: string): string | null {
  const key = name.trim().toLowerCase();
  if (key === '') return null;
  return index.byTitle.get(key) ?? index.bySlug.get(key.replace(/\s+/g, '-')) ?? null;
}

/** Whether this engine's regular expressions have lookbehind, which the autolink transforms need. */
export function hasLookbehind(): boolean {
  try {
    return new RegExp('(?<=a)b').test('ab');
  } catch {
    return false;
  }
}
