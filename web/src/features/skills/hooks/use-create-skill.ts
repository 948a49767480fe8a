// The "New Skill" dialog's state and its creation: the skill, then its
// documents in order, then its links. Documents that do not go stay listed,
// to be added again to the skill that was made.
import { useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { ApiError } from '../../../lib/cloud/api-error';
import { addDocument, createSkill, setLinks } from '../api/changes';
import { skillsKeys } from '../api/keys';
import type { IntegrationLink } from '../api/records';
import { documentFromPick, documentsFromFiles, type NewDocument, type PickedContent } from './documents';
import { toggleLink } from './rules';

export interface PendingDocument extends NewDocument {
  readonly key: number;
}

let nextKey = 0;

/** The cloud's reason, else the error's own message, else the plain sentence. */
function createFailure(failure: unknown): string {
  if (failure instanceof ApiError) return failure.detail ?? 'Failed to create skill';
  return failure instanceof Error && failure.message !== '' ? failure.message : 'Failed to create skill';
}

export function useCreateSkill(onDone: () => void) {
  const client = useQueryClient();
  const [name, setName] = useState('');
  const [description, setDescription] = useState('');
  const [documents, setDocuments] = useState<readonly PendingDocument[]>([]);
  const [selection, setSelection] = useState<readonly IntegrationLink[]>([]);
  const [creating, setCreating] = useState(false);
  const [error, setError] = useState<string | null>(null);
  /** Set once the skill exists but some documents did not go. */
  const [madeId, setMadeId] = useState<string | null>(null);

  const add = (docs: readonly NewDocument[]) =>
    setDocuments((current) => [...current, ...docs.map((doc) => ({ ...doc, key: ++nextKey }))]);
  const addFiles = async (files: readonly File[], dropped: boolean) => add(await documentsFromFiles(files, dropped));
  const insert = async (picked: PickedContent) => {
    const doc = await documentFromPick(picked);
    if (doc) add([doc]);
  };
  const edit = (key: number, content: string) =>
    setDocuments((current) => current.map((doc) => (doc.key === key ? { ...doc, content } : doc)));
  const remove = (key: number) => setDocuments((current) => current.filter((doc) => doc.key !== key));
  const toggle = (link: IntegrationLink) => setSelection((current) => toggleLink(current, link));

  /** Adds documents in order; answers those that did not go (the failed one and the rest). */
  const addAll = async (id: string, docs: readonly PendingDocument[]) => {
    for (const [index, doc] of docs.entries()) {
      try {
        await addDocument(id, doc.name, doc.content);
      } catch (error) {
        console.error('Failed to add documents:', error);
        return docs.slice(index);
      }
    }
    return [];
  };

  const finish = (left: readonly PendingDocument[]) => {
    void client.invalidateQueries({ queryKey: skillsKeys.packs });
    if (left.length === 0) onDone();
    else setDocuments(left);
  };

  const create = async () => {
    if (name.trim() === '' || creating) return;
    setCreating(true);
    setError(null);
    try {
      if (madeId !== null) {
        finish(await addAll(madeId, documents));
        return;
      }
      let skill;
      try {
        skill = await createSkill(name.trim(), description.trim());
      } catch (failure) {
        setError(createFailure(failure));
        return;
      }
      const left = await addAll(skill.id, documents);
      if (selection.length > 0) {
        await setLinks(skill.id, selection).catch((failure: unknown) =>
          console.error('Failed to link integrations:', failure),
        );
      }
      if (left.length > 0) setMadeId(skill.id);
      finish(left);
    } finally {
      setCreating(false);
    }
  };

  return {
    name,
    setName,
    description,
    setDescription,
    documents,
    addFiles,
    insert,
    edit,
    remove,
    selection,
    toggle,
    creating,
    error,
    made: madeId !== null,
    create,
  };
}
