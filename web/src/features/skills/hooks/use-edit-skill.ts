// The "Edit Skill" dialog's state: the skill's reads, the change marks, saving
// details and links, documents added one request at a time, the open
// document's editor, and the endpoint documentation.
import { useState } from 'react';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useConnected, useCustoms, useCatalog, useDocs, useLinks, usePack } from '../api/reads';
import {
  addDocument,
  readDocument,
  removeDocument,
  saveDocument,
  saveEndpointDocs,
  setLinks,
  updateSkill,
} from '../api/changes';
import { skillsKeys } from '../api/keys';
import type { IntegrationLink } from '../api/records';
import { documentFromPick, documentsFromFiles, type NewDocument, type PickedContent } from './documents';
import { toggleLink } from './rules';

export function useEditSkill(id: string) {
  const client = useQueryClient();
  const pack = usePack(id);
  const docs = useDocs(id);
  const links = useLinks(id);
  const connected = useConnected();
  const customs = useCustoms();
  const catalog = useCatalog();

  const [name, setNameState] = useState<string | null>(null);
  const [description, setDescriptionState] = useState<string | null>(null);
  const [detailsChanged, setDetailsChanged] = useState(false);
  const [selection, setSelection] = useState<readonly IntegrationLink[] | null>(null);
  const [selectionChanged, setSelectionChanged] = useState(false);
  const [saving, setSaving] = useState(false);
  const [open, setOpen] = useState<{ id: string; text: string } | null>(null);
  const [savingDoc, setSavingDoc] = useState(false);

  const shownName = name ?? pack.data?.name ?? '';
  const shownDescription = description ?? pack.data?.description ?? '';
  // The loaded links fill the selection until the user changes it.
  const shownSelection = (selectionChanged ? selection : links.data) ?? [];

  const markStale = () =>
    Promise.all(
      [skillsKeys.packs, skillsKeys.pack(id), skillsKeys.docs(id), skillsKeys.links(id), skillsKeys.customs].map(
        (queryKey) => client.invalidateQueries({ queryKey }),
      ),
    );
  const markDocsStale = () =>
    Promise.all([skillsKeys.packs, skillsKeys.docs(id)].map((queryKey) => client.invalidateQueries({ queryKey })));

  const save = async () => {
    if (saving || shownName.trim() === '') return;
    setSaving(true);
    try {
      if (detailsChanged) await updateSkill(id, { name: shownName.trim(), description: shownDescription.trim() });
      if (selectionChanged) await setLinks(id, shownSelection);
      await markStale();
      setDetailsChanged(false);
      setSelectionChanged(false);
    } catch (error) {
      console.error('Failed to save:', error);
    } finally {
      setSaving(false);
    }
  };

  /** One request per document, in order; a failure ends the batch, keeping those added. */
  const addBatch = async (batch: readonly NewDocument[]) => {
    for (const doc of batch) {
      try {
        await addDocument(id, doc.name, doc.content);
      } catch (error) {
        console.error('Failed to add documents:', error);
        break;
      }
    }
    await markDocsStale();
  };
  const addFiles = async (files: readonly File[], dropped: boolean) =>
    addBatch(await documentsFromFiles(files, dropped));
  const insert = async (picked: PickedContent) => {
    const doc = await documentFromPick(picked);
    if (doc) await addBatch([doc]);
  };

  const openDocument = async (documentId: string) => {
    if (open?.id === documentId) {
      setOpen(null);
      return;
    }
    try {
      const doc = await readDocument(id, documentId);
      if (doc) setOpen({ id: documentId, text: doc.content });
    } catch (error) {
      console.error('Failed to open document:', error);
    }
  };

  // A failed save keeps the editor and its text, and says so.
  const saveOpen = useMutation({
    mutationFn: (edit: { id: string; text: string }) => saveDocument(id, edit.id, edit.text),
    meta: { action: 'save the document' },
    onSuccess: async () => {
      await markDocsStale();
      setOpen(null);
    },
    onSettled: () => setSavingDoc(false),
  });
  const saveDocumentText = () => {
    if (!open || savingDoc) return;
    setSavingDoc(true);
    saveOpen.mutate(open);
  };

  const remove = useMutation({
    mutationFn: (documentId: string) => removeDocument(id, documentId),
    meta: { action: 'remove the document' },
    onSuccess: () => markDocsStale(),
  });

  const endpointDocs = useMutation({
    mutationFn: (edit: { id: string; text: string }) => saveEndpointDocs(edit.id, edit.text),
    meta: { action: 'save the endpoint documentation' },
    onSuccess: () => markStale(),
  });

  return {
    skill: pack.data ?? null,
    documents: docs.data ?? [],
    customs: customs.data ?? [],
    connected: connected.data,
    catalog: catalog.data,
    name: shownName,
    setName: (value: string) => {
      setNameState(value);
      setDetailsChanged(true);
    },
    description: shownDescription,
    setDescription: (value: string) => {
      setDescriptionState(value);
      setDetailsChanged(true);
    },
    selection: shownSelection,
    toggle: (link: IntegrationLink) => {
      setSelection(toggleLink(shownSelection, link));
      setSelectionChanged(true);
    },
    changed: detailsChanged || selectionChanged,
    saving,
    save,
    addFiles,
    insert,
    open,
    openDocument,
    editOpen: (text: string) => setOpen((current) => (current ? { ...current, text } : current)),
    saveDocumentText,
    savingDoc,
    removeDocument: (documentId: string) => remove.mutate(documentId),
    saveEndpointDocs: (customId: string, text: string) => endpointDocs.mutate({ id: customId, text }),
  };
}
