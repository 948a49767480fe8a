// The explorer's tree: the cloud's folders, files and knowledge entries filed
// into one tree, loose items gathered in fixed category folders, and the small
// text helpers its rows use.
import { fileKind, type FileKind } from '../../lib/memory/uploads/picks';

export interface FolderRecord {
  readonly id: string;
  readonly name: string;
  readonly color: string | null;
  readonly parent_folder_id: string | null;
  readonly sort_order: number | null;
}

export interface FileRecord {
  readonly id: string;
  readonly name: string;
  readonly mime_type: string | null;
  readonly size_bytes: number | null;
  readonly created_at: string | null;
  readonly source: string | null;
  readonly knowledge_folder_id: string | null;
  readonly sort_order: number | null;
}

export interface EntryRecord {
  readonly id: string;
  readonly title: string | null;
  readonly word_count: number | null;
  readonly created_at: string | null;
  readonly updated_at: string | null;
  readonly folder_id: string | null;
  readonly entry_type: string | null;
  readonly archived: boolean;
  readonly sort_order: number | null;
}

export type Category = FileKind;

export interface FolderNode {
  readonly kind: 'folder';
  readonly id: string;
  readonly name: string;
  readonly color: string | null;
  readonly parentId: string | null;
  readonly children: readonly TreeNode[];
  readonly fileCount: number;
  readonly category?: Category;
}

export interface FileNode {
  readonly kind: 'file';
  readonly id: string;
  readonly name: string;
  readonly fileKind: FileKind;
  readonly sizeBytes: number;
  readonly createdAt: string | null;
  readonly source: string;
  readonly folderId: string | null;
  readonly sortOrder: number | null;
}

export interface DocumentNode {
  readonly kind: 'document';
  readonly id: string;
  readonly name: string;
  readonly words: number | null;
  readonly createdAt: string | null;
  readonly folderId: string | null;
  readonly sortOrder: number | null;
}

export type ItemNode = FileNode | DocumentNode;
export type TreeNode = FolderNode | ItemNode;
export type SortMode = 'newest' | 'name';

export const CATEGORY_PREFIX = 'cat:';
export const CATEGORIES: readonly { category: Category; name: string }[] = [
  { category: 'document', name: 'Documents' },
  { category: 'image', name: 'Images' },
  { category: 'audio', name: 'Audio' },
  { category: 'video', name: 'Video' },
  { category: 'file', name: 'Other files' },
];

const MISSING_ORDER = 9_999;
const nameCollator = new Intl.Collator(undefined, { sensitivity: 'base' });
const byName = (a: { name: string }, b: { name: string }) => nameCollator.compare(a.name, b.name);
const order = (value: number | null) => value ?? MISSING_ORDER;
const time = (value: string | null) => {
  const parsed = value === null ? NaN : Date.parse(value);
  return Number.isNaN(parsed) ? 0 : parsed;
};

export const toFileNode = (file: FileRecord): FileNode => ({
  kind: 'file',
  id: file.id,
  name: file.name,
  fileKind: fileKind({ name: file.name, type: file.mime_type ?? '' }),
  sizeBytes: file.size_bytes ?? 0,
  createdAt: file.created_at,
  source: file.source ?? 'uploaded',
  folderId: file.knowledge_folder_id,
  sortOrder: file.sort_order,
});

export const toDocumentNode = (entry: EntryRecord): DocumentNode => ({
  kind: 'document',
  id: entry.id,
  name: entry.title?.trim() ? entry.title : 'Untitled',
  words: entry.word_count,
  createdAt: entry.created_at ?? entry.updated_at,
  folderId: entry.folder_id,
  sortOrder: entry.sort_order,
});

/** Canvas boards and archived entries are not material to read. */
export const isShownEntry = (entry: EntryRecord): boolean => entry.entry_type !== 'canvas' && !entry.archived;

function sortItems(items: ItemNode[], sort: SortMode): ItemNode[] {
  if (sort === 'name') return items.sort(byName);
  return items.sort((a, b) => order(a.sortOrder) - order(b.sortOrder) || time(b.createdAt) - time(a.createdAt));
}

function sortFolders(folders: FolderRecord[], sort: SortMode): FolderRecord[] {
  if (sort === 'name') return folders.sort(byName);
  return folders.sort((a, b) => order(a.sort_order) - order(b.sort_order) || byName(a, b));
}

const countOf = (nodes: readonly TreeNode[]): number =>
  nodes.reduce((sum, node) => sum + (node.kind === 'folder' ? node.fileCount : 1), 0);

export function buildFileTree(
  folders: readonly FolderRecord[],
  files: readonly FileRecord[],
  entries: readonly EntryRecord[],
  sort: SortMode,
): TreeNode[] {
  const known = new Set(folders.map((folder) => folder.id));
  const parentOf = (folder: FolderRecord) =>
    folder.parent_folder_id !== null && known.has(folder.parent_folder_id) ? folder.parent_folder_id : null;
  const subfolders = new Map<string | null, FolderRecord[]>();
  for (const folder of folders) {
    const parent = parentOf(folder);
    subfolders.set(parent, [...(subfolders.get(parent) ?? []), folder]);
  }
  const items = [...entries.filter(isShownEntry).map(toDocumentNode), ...files.map(toFileNode)];
  const filed = new Map<string | null, ItemNode[]>();
  for (const item of items) {
    const folder = item.folderId !== null && known.has(item.folderId) ? item.folderId : null;
    filed.set(folder, [...(filed.get(folder) ?? []), item]);
  }

  const reached = new Set<string>();
  const build = (folder: FolderRecord, ancestors: ReadonlySet<string>): FolderNode => {
    reached.add(folder.id);
    const inside = new Set(ancestors).add(folder.id);
    const children: TreeNode[] = [
      ...sortFolders([...(subfolders.get(folder.id) ?? [])], sort)
        .filter((child) => !inside.has(child.id))
        .map((child) => build(child, inside)),
      ...sortItems([...(filed.get(folder.id) ?? [])], sort),
    ];
    return {
      kind: 'folder',
      id: folder.id,
      name: folder.name,
      color: folder.color,
      parentId: parentOf(folder),
      children,
      fileCount: countOf(children),
    };
  };

  const top: TreeNode[] = sortFolders([...(subfolders.get(null) ?? [])], sort).map((folder) =>
    build(folder, new Set()),
  );
  // Folders whose parents form a loop never hang below the top: each loop is
  // shown from one of its folders so that nothing filed in it goes missing.
  for (const folder of sortFolders([...folders], sort)) {
    if (!reached.has(folder.id)) top.push({ ...build(folder, new Set()), parentId: null });
  }
  const loose = filed.get(null) ?? [];
  for (const { category, name } of CATEGORIES) {
    const members = loose.filter((item) => (item.kind === 'document' ? 'document' : item.fileKind) === category);
    if (members.length === 0) continue;
    const children = sortItems([...members], sort);
    top.push({
      kind: 'folder',
      id: CATEGORY_PREFIX + category,
      name,
      color: null,
      parentId: null,
      children,
      fileCount: children.length,
      category,
    });
  }
  return top;
}

/** The items whose names hold the text, in folders that still hold any; all for a blank text. */
export function filterTree(nodes: readonly TreeNode[], text: string): TreeNode[] {
  const needle = text.trim().toLowerCase();
  if (needle === '') return [...nodes];
  const kept: TreeNode[] = [];
  for (const node of nodes) {
    if (node.kind !== 'folder') {
      if (node.name.toLowerCase().includes(needle)) kept.push(node);
      continue;
    }
    const children = filterTree(node.children, needle);
    const fileCount = countOf(children);
    if (fileCount > 0) kept.push({ ...node, children, fileCount });
  }
  return kept;
}

export interface FolderChoice {
  readonly id: string;
  readonly name: string;
  readonly color: string | null;
  readonly depth: number;
}

/** The real folders, depth first. */
export function folderList(nodes: readonly TreeNode[], depth = 0): FolderChoice[] {
  return nodes.flatMap((node) =>
    node.kind === 'folder' && node.category === undefined
      ? [{ id: node.id, name: node.name, color: node.color, depth }, ...folderList(node.children, depth + 1)]
      : [],
  );
}

/** Whether `ancestorId` is `folderId` or lies above it; a cycle ends the walk. */
export function isInside(
  folders: readonly Pick<FolderRecord, 'id' | 'parent_folder_id'>[],
  folderId: string,
  ancestorId: string,
): boolean {
  const parents = new Map(folders.map((folder) => [folder.id, folder.parent_folder_id]));
  const seen = new Set<string>();
  let current: string | null | undefined = folderId;
  while (current != null && !seen.has(current)) {
    if (current === ancestorId) return true;
    seen.add(current);
    current = parents.get(current);
  }
  return false;
}

export function middleEllipsis(name: string, n: number): string {
  const characters = Array.from(name);
  if (characters.length <= n || n < 8) return name;
  const k = Math.min(12, Math.floor(n / 2) - 1);
  return characters.slice(0, n - k - 1).join('') + '…' + characters.slice(characters.length - k).join('');
}

export function formatSize(bytes: number): string {
  if (bytes < 1_024) return `${bytes} B`;
  if (bytes < 1_048_576) return `${Math.round(bytes / 1_024)} KB`;
  return `${(bytes / 1_048_576).toFixed(1)} MB`;
}

export const ROW_HEIGHT = 26;

/** Rows per page for the window's height and the explorer's distance from the top. */
export const pageSize = (windowHeight: number, top: number): number =>
  Math.max(4, Math.floor((windowHeight - top - 210) / ROW_HEIGHT) - 4);

const SOURCE_LABELS: Readonly<Record<string, string>> = {
  uploaded: 'Uploaded',
  agent_generated: 'Made by a companion',
  local_computer: 'On this computer',
  github: 'GitHub',
  drive: 'Google Drive',
  notion: 'Notion',
  onedrive: 'OneDrive',
  outlook_attachment: 'Outlook attachment',
};

export const sourceLabel = (source: string): string =>
  (Object.hasOwn(SOURCE_LABELS, source) ? SOURCE_LABELS[source] : undefined) ?? 'File';
