// One document open for reading and editing: loading, the focus reported to
// the assistant, saving the source, renaming, tags, and keeping in step with
// renames and changes made elsewhere.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { systemClock, type Clock, type TimerHandle } from '../../../lib/clock';
import {
  announceTitleChange,
  eventEntryId,
  eventTitleChange,
  KE_EXTERNAL_UPDATE_EVENT,
  KE_TITLE_CHANGED_EVENT,
} from '../../../lib/page/knowledge-events';
import { useSwarmStore } from '../../../stores/swarm-store';
import { reportEntryFocus, updateEntry } from '../api/changes';
import { useEntry } from '../api/entry';
import { inDesktopShell, writeDiskCopy } from '../api/host';
import { knowledgeKeys } from '../api/keys';
import type { Entry } from '../api/records';
import { fetchFolders } from '../api/tree';
import { exportEntry } from './transfers';
import { diskWrite, focusPath, withTag, wordCount } from './entry-rules';

export const SAVED_SHOWN_MS = 1_500;

/** Best-effort, inside the desktop shell only. */
async function writeCopy(entry: Entry): Promise<void> {
  if (!inDesktopShell()) return;
  await writeDiskCopy(diskWrite(entry, await fetchFolders()));
}

export function useEntryView(entryId: string, clock: Clock = systemClock) {
  const client = useQueryClient();
  const query = useEntry(entryId);
  const entry = query.data ?? null;
  const key = knowledgeKeys.entry(entryId);
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState('');
  const [saved, setSaved] = useState(false);

  const setEntry = useCallback(
    (change: (current: Entry) => Entry) =>
      client.setQueryData<Entry | null>(knowledgeKeys.entry(entryId), (current) =>
        current ? change(current) : current,
      ),
    [client, entryId],
  );

  const savedTimer = useRef<TimerHandle | null>(null);
  const flashSaved = useCallback(() => {
    if (savedTimer.current !== null) clock.clearTimeout(savedTimer.current);
    setSaved(true);
    savedTimer.current = clock.setTimeout(() => {
      savedTimer.current = null;
      setSaved(false);
    }, SAVED_SHOWN_MS);
  }, [clock]);
  useEffect(
    () => () => {
      if (savedTimer.current !== null) clock.clearTimeout(savedTimer.current);
    },
    [clock],
  );

  // The focus: once the entry is there, then with the mode whenever it or the title changes.
  const title = entry?.title;
  const reported = useRef<string | null>(null);
  useEffect(() => {
    if (title === undefined) return;
    const first = reported.current !== entryId;
    reported.current = entryId;
    reportEntryFocus(entryId, focusPath(title, entryId, first ? undefined : editing ? 'editing' : 'reading'));
  }, [entryId, title, editing]);

  useEffect(() => {
    const onTitle = (event: Event) => {
      const change = eventTitleChange(event);
      if (change?.id === entryId) setEntry((current) => ({ ...current, title: change.title }));
    };
    const onExternal = (event: Event) => {
      if (eventEntryId(event) === entryId && !editing)
        void client.refetchQueries({ queryKey: knowledgeKeys.entry(entryId) });
    };
    window.addEventListener(KE_TITLE_CHANGED_EVENT, onTitle);
    window.addEventListener(KE_EXTERNAL_UPDATE_EVENT, onExternal);
    return () => {
      window.removeEventListener(KE_TITLE_CHANGED_EVENT, onTitle);
      window.removeEventListener(KE_EXTERNAL_UPDATE_EVENT, onExternal);
    };
  }, [entryId, editing, client, setEntry]);

  const startEditing = () => {
    if (!entry || editing) return;
    setDraft(entry.content);
    setEditing(true);
  };
  const discard = () => setEditing(false);

  const save = async () => {
    if (!entry || !editing) return;
    const content = draft;
    setEditing(false);
    if (content === entry.content) return;
    const words = wordCount(content);
    try {
      const answer = await updateEntry(entry.id, { content, word_count: words });
      const next = answer ?? { ...entry, content, word_count: words };
      client.setQueryData(key, next);
      flashSaved();
      void writeCopy(next);
    } catch (error) {
      console.error('Failed to save knowledge entry:', error);
      // The text stays in the editor, so nothing typed is lost.
      setDraft(content);
      setEditing(true);
    }
  };

  const rename = async (value: string) => {
    if (!entry) return;
    const next = value.trim();
    if (next === '' || next === entry.title) return;
    try {
      const answer = await updateEntry(entry.id, { title: next });
      const renamed = answer ?? { ...entry, title: next };
      client.setQueryData(key, renamed);
      announceTitleChange({ id: entry.id, title: next });
      useSwarmStore.getState().invalidateKnowledgeGraph();
      void writeCopy(renamed);
    } catch (error) {
      console.error('Failed to rename knowledge entry:', error);
    }
  };

  const changeTags = async (tags: readonly string[]) => {
    if (!entry) return;
    const before = entry.tags;
    setEntry((current) => ({ ...current, tags }));
    try {
      await updateEntry(entry.id, { tags });
      flashSaved();
      void writeCopy({ ...entry, tags });
    } catch (error) {
      console.error('Failed to update tags:', error);
      setEntry((current) => ({ ...current, tags: before }));
    }
  };
  const addTag = (raw: string) => {
    const tags = entry ? withTag(entry.tags, raw) : null;
    if (tags) void changeTags(tags);
  };
  const removeTag = (tag: string) => {
    if (entry) void changeTags(entry.tags.filter((each) => each !== tag));
  };

  const download = () => {
    if (entry) exportEntry(entry).catch((error: unknown) => console.error('Export failed:', error));
  };

  return {
    entry,
    loading: query.isPending,
    editing,
    draft,
    setDraft,
    saved,
    startEditing,
    discard,
    save,
    rename,
    addTag,
    removeTag,
    download,
    desktop: inDesktopShell(),
  };
}
