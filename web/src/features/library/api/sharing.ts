// Who an artifact is shared with, and the four changes to it.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { isRecord, listOf, textOf, type CloudRecord } from '../hooks/records';
import { libraryKeys } from './keys';

export interface Person {
  readonly userId: string;
  readonly name: string;
  readonly grantedAt: string;
}

export interface Sharing {
  readonly link: { readonly active: boolean; readonly createdAt: string } | null;
  readonly people: readonly Person[];
  readonly addable: readonly Person[];
}

const person = (record: CloudRecord): Person => ({
  userId: textOf(record.user_id),
  name: textOf(record.name),
  grantedAt: textOf(record.granted_at),
});

export function toSharing(answer: unknown): Sharing {
  const record = isRecord(answer) ? answer : {};
  const link = isRecord(record.link) ? record.link : null;
  return {
    link: link && link.active === true ? { active: true, createdAt: textOf(link.created_at) } : null,
    people: listOf(record.people)
      .map(person)
      .filter((each) => each.userId !== ''),
    addable: listOf(record.addable_people)
      .map(person)
      .filter((each) => each.userId !== ''),
  };
}

export const sharingQuery = (id: string) =>
  queryOptions({
    queryKey: libraryKeys.sharing(id),
    queryFn: async () => toSharing(await api.artifactSharing.get<unknown>(id)),
    staleTime: 10_000,
    retry: false,
  });

export const useArtifactSharing = (id: string) => useQuery(sharingQuery(id));

/** Makes a link and answers its address. */
export async function createLink(id: string): Promise<string> {
  const answer = await api.artifactSharing.createLink<unknown>(id);
  const url = isRecord(answer) ? textOf(answer.url) : '';
  if (url === '') throw new Error('The cloud answered no link.');
  return url;
}

export const revokeLink = (id: string) => api.artifactSharing.revokeLink(id);
export const addPerson = (id: string, userId: string) => api.artifactSharing.addPerson(id, userId);
export const removePerson = (id: string, userId: string) => api.artifactSharing.removePerson(id, userId);
