// Connected worlds: which of the user's folders each synced world shares, and
// what the worlds share with the user.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { knowledgeKeys } from './keys';
import { isFields, text } from './records';

export interface SharedEntry {
  readonly id: string;
  readonly title: string;
  readonly permission: string;
}

export interface SharedFolder {
  readonly id: string;
  readonly name: string;
  readonly permission: string;
  readonly entries: readonly SharedEntry[];
}

export interface WorldShare {
  readonly worldId: string;
  readonly partner: string;
  readonly folders: readonly SharedFolder[];
  readonly entries: readonly SharedEntry[];
}

/** A synced world the user's folder is shared with, and its partner's name. */
export interface FolderPartner {
  readonly worldId: string;
  readonly name: string;
}

export interface Worlds {
  /** By own folder id: the worlds it is shared with. */
  readonly partnersByFolder: Readonly<Record<string, readonly FolderPartner[]>>;
  /** Worlds sharing at least one folder or entry. */
  readonly shared: readonly WorldShare[];
}

type Fields = Readonly<Record<string, unknown>>;
const records = (value: unknown): Fields[] => (Array.isArray(value) ? value.filter(isFields) : []);
const withId = (value: Fields) => typeof value.id === 'string' && value.id !== '';

const sharedEntries = (value: unknown): SharedEntry[] =>
  records(value)
    .filter(withId)
    .map((e) => ({ id: String(e.id), title: text(e.title), permission: text(e.permission, 'read') }));

/** The folder ids the user's own side of a world shares. */
function ownSharedFolders(world: Fields): string[] {
  const scope = world.is_host === true ? world.host_scope : world.partner_scope;
  const knowledge = isFields(scope) ? scope.knowledge : undefined;
  return records(isFields(knowledge) ? knowledge.shared_folders : undefined)
    .map((share) => share.folder_id)
    .filter((id): id is string => typeof id === 'string');
}

/** One world after another; a world whose share cannot be read is left out. */
export async function fetchWorlds(): Promise<Worlds> {
  const synced = records(await api.portals.list()).filter((world) => world.status === 'synced' && withId(world));
  const partnersByFolder: Record<string, FolderPartner[]> = {};
  for (const world of synced) {
    const partner = { worldId: String(world.id), name: text(world.partner_user_name) || 'Unknown' };
    for (const id of ownSharedFolders(world)) (partnersByFolder[id] ??= []).push(partner);
  }
  const shared: WorldShare[] = [];
  for (const world of synced) {
    let answer: unknown;
    try {
      answer = await api.portals.getSharedKnowledge(String(world.id));
    } catch {
      continue;
    }
    const fields = isFields(answer) ? answer : {};
    const folders = records(fields.folders)
      .filter(withId)
      .map((f) => ({
        id: String(f.id),
        name: text(f.name),
        permission: text(f.permission, 'read'),
        entries: sharedEntries(f.entries),
      }));
    const entries = sharedEntries(fields.entries);
    if (folders.length + entries.length === 0) continue;
    shared.push({ worldId: String(world.id), partner: text(world.partner_user_name) || 'Unknown', folders, entries });
  }
  return { partnersByFolder, shared };
}

export const worldsQuery = () => queryOptions({ queryKey: knowledgeKeys.worlds, queryFn: fetchWorlds, staleTime: 0 });
export const useWorlds = () => useQuery(worldsQuery());
