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
// "-", control characters are dropped, white space and then dashes are
// trimmed, an empty name is "Untitled", and the name is cut between
// characters so that with a copy's suffix (" 2", " 3", …) and ".md" it fits
// in 255 bytes. Entries of one title in one folder get copies 1, 2, 3, …
const UNSAFE = /[/\\:*?"<>|]/g;
// eslint-disable-next-line no-control-regex -- control characters are what it finds
const CONTROLS = /[\u0000-\u001f\u007f-\u009f]/g;
const EDGE_SPACE = /^[ \t\n\r\f\v]+|[ \t\n\r\f\v]+$/g;
const EDGE_DASHES = /^-+|-+$/g;
const MAX_NAME_BYTES = 255;
const COPY_SUFFIX = / ([1-9][0-9]*)\.md$/;

const utf8Bytes = (char: string) => {
  const code = char.codePointAt(0) ?? 0;
  return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
};

function utf8Head(text: string, bytes: number): string {
  let used = 0;
  let head = '';
  for (const char of text) {
    used += utf8Bytes(char);
    if (used > bytes) break;
    head += char;
  }
  return head;
}

export function fileNameOf(title: string, copy = 1): string {
  const name = title.replace(CONTROLS, '').replace(UNSAFE, '-').replace(EDGE_SPACE, '').replace(EDGE_DASHES, '');
  const suffix = copy > 1 ? ` ${copy}` : '';
  const base = name === '' ? 'Untitled' : name;
  return `${utf8Head(base, MAX_NAME_BYTES - suffix.length - '.md'.length)}${suffix}.md`;
}

const titleOf = (entry: KnowledgeEntry) => textOr(entry.title, '');

const folderPrefix = (entry: KnowledgeEntry, folders: readonly KnowledgeFolder[]) => {
  const folder = folderPathOf(entry.folder_id, folders);
  return folder === '' ? '' : `${folder}/`;
};

/** Whether `relPath` is a file of the entry: in its folder, under its title's name or a copy's ("T 2.md"). */
export function isFileOf(entry: KnowledgeEntry, folders: readonly KnowledgeFolder[], relPath: string): boolean {
  const prefix = folderPrefix(entry, folders);
  if (!relPath.startsWith(prefix)) return false;
  const name = relPath.slice(prefix.length);
  const title = titleOf(entry);
  if (name === fileNameOf(title)) return true;
  const copy = COPY_SUFFIX.exec(name);
  return copy !== null && name === fileNameOf(title, Number(copy[1]));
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
