// What the mirror derives from cloud records: where an entry's file goes, the
// front matter and bulk-write record of an entry, and the record of a skill.
import type { KeFileEntry } from '../native/knowledge-files';
import {
  isFields,
  textList,
  textOr,
  type Fields,
  type KnowledgeEntry,
  type KnowledgeFolder,
  type SkillPack,
} from './records';

/** The folder names from the top down to `folderId`, joined with "/"; empty without a folder. */
export function folderPathOf(folderId: unknown, folders: readonly KnowledgeFolder[]): string {
  const byId = new Map(folders.map((folder) => [folder.id, folder]));
  const names: string[] = [];
  const seen = new Set<string>();
  let id = typeof folderId === 'string' && folderId !== '' ? folderId : null;
  while (id !== null && !seen.has(id)) {
    seen.add(id);
    const folder = byId.get(id);
    if (!folder) break;
    names.unshift(folder.name);
    id = folder.parent_folder_id;
  }
  return names.join('/');
}

// The host's file-name rule: the characters file names cannot carry become
// "-", white space and then dashes are trimmed, and an empty name is "Untitled".
const UNSAFE = /[/\\:*?"<>|]/g;
const EDGE_SPACE = /^[ \t\n\r\f\v]+|[ \t\n\r\f\v]+$/g;
const EDGE_DASHES = /^-+|-+$/g;

export function fileNameOf(title: string): string {
  const name = title.replace(UNSAFE, '-').replace(EDGE_SPACE, '').replace(EDGE_DASHES, '');
  return `${name === '' ? 'Untitled' : name}.md`;
}

const titleOf = (entry: KnowledgeEntry) => textOr(entry.title, '');

/** The entry's file relative to the knowledge folder. */
export function expectedFileOf(entry: KnowledgeEntry, folders: readonly KnowledgeFolder[]): string {
  const folder = folderPathOf(entry.folder_id, folders);
  return `${folder === '' ? '' : `${folder}/`}${fileNameOf(titleOf(entry))}`;
}

const creatorOf = (entry: KnowledgeEntry) => {
  const name = entry.created_by_agent_name;
  return typeof name === 'string' && name !== '' ? name : 'User';
};

export interface FrontMatter {
  readonly id: string;
  readonly tags: readonly string[];
  readonly pinned: boolean;
  readonly created_by: string;
  readonly wikilinks: readonly string[];
}

export function frontMatterOf(entry: KnowledgeEntry): FrontMatter {
  return {
    id: entry.id,
    tags: textList(entry.tags),
    pinned: entry.pinned === true,
    created_by: creatorOf(entry),
    wikilinks: textList(entry.wikilinks),
  };
}

/** The write of an entry: title, content, folder path and front matter as the host takes them. */
export function entryWrite(entry: KnowledgeEntry, folders: readonly KnowledgeFolder[]) {
  return {
    title: titleOf(entry),
    content: textOr(entry.content, ''),
    folderPath: folderPathOf(entry.folder_id, folders),
    frontmatterJson: JSON.stringify(frontMatterOf(entry)),
  };
}

export function fileEntryOf(entry: KnowledgeEntry, folders: readonly KnowledgeFolder[]): KeFileEntry {
  return {
    ...frontMatterOf(entry),
    title: titleOf(entry),
    content: textOr(entry.content, ''),
    folder_path: folderPathOf(entry.folder_id, folders),
  };
}

const items = (value: unknown): Fields[] => (Array.isArray(value) ? value.filter(isFields) : []);

export function skillRecordOf(pack: SkillPack) {
  return {
    slug: pack.slug,
    name: pack.name,
    description: textOr(pack.description, ''),
    instructions: textOr(pack.instructions, ''),
    documents: items(pack.documents).map((document) => ({
      title: document.title,
      content: textOr(document.content, ''),
      is_endpoint_doc: document.is_endpoint_doc === true,
    })),
    tools: items(pack.tools).map((tool) => ({
      name: tool.name,
      description: textOr(tool.description, ''),
      http_method: textOr(tool.http_method, 'GET'),
      url_template: textOr(tool.url_template, ''),
    })),
  };
}

/** Whole seconds since the epoch of a cloud time; a missing or unreadable one is 0. */
export function epochSeconds(value: unknown): number {
  if (typeof value !== 'string') return 0;
  const ms = Date.parse(value);
  return Number.isFinite(ms) ? Math.floor(ms / 1000) : 0;
}
