// Editing a knowledge-entry artifact in the artifact window: the editor text,
// the save (Cmd/Ctrl+S too), the short "Saved" mark, and the warning when the
// entry changes elsewhere while it is being edited.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { systemClock, type Clock } from '../../../lib/clock';
import { KE_EXTERNAL_UPDATE_EVENT, eventEntryId } from '../../../lib/page/knowledge-events';
import { libraryKeys } from '../api/keys';
import type { Artifact } from '../api/artifact';
import { isRecord } from './records';

export const SAVED_MARK_MS = 1500;
export const SAVE_FAILED = "Couldn't save — your edits are still here. Try again.";

/** The answer's content, word count and update time, over the cached artifact. */
export function withSavedAnswer(artifact: Artifact, answer: unknown): Artifact {
  if (!isRecord(answer)) return artifact;
  const next: Record<string, unknown> = { ...artifact };
  for (const field of ['content', 'word_count', 'updated_at'] as const) {
    if (field in answer) next[field] = answer[field];
  }
  return next as Artifact;
}

export function useArtifactEditor(artifactId: string, clock: Clock = systemClock) {
  const client = useQueryClient();
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState('');
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  const [failed, setFailed] = useState(false);
  const [changedElsewhere, setChangedElsewhere] = useState(false);
  const savedTimer = useRef<ReturnType<Clock['setTimeout']> | null>(null);

  useEffect(
    () => () => {
      if (savedTimer.current !== null) clock.clearTimeout(savedTimer.current);
    },
    [clock],
  );

  const start = useCallback((content: string) => {
    setText(content);
    setFailed(false);
    setChangedElsewhere(false);
    setEditing(true);
  }, []);

  const cancel = useCallback(() => {
    setEditing(false);
    setFailed(false);
    setChangedElsewhere(false);
  }, []);

  const save = useCallback(async () => {
    if (!editing || saving) return;
    setSaving(true);
    setFailed(false);
    try {
      const answer = await api.knowledge.update<unknown>(artifactId, { content: text });
      client.setQueryData<Artifact>(libraryKeys.artifact(artifactId), (old) => old && withSavedAnswer(old, answer));
      setEditing(false);
      setChangedElsewhere(false);
      setSaved(true);
      if (savedTimer.current !== null) clock.clearTimeout(savedTimer.current);
      savedTimer.current = clock.setTimeout(() => setSaved(false), SAVED_MARK_MS);
    } catch {
      setFailed(true);
    } finally {
      setSaving(false);
    }
  }, [editing, saving, artifactId, text, client, clock]);

  useEffect(() => {
    if (!editing || saving) return;
    const onExternal = (event: Event) => {
      if (eventEntryId(event) === artifactId) setChangedElsewhere(true);
    };
    window.addEventListener(KE_EXTERNAL_UPDATE_EVENT, onExternal);
    return () => window.removeEventListener(KE_EXTERNAL_UPDATE_EVENT, onExternal);
  }, [editing, saving, artifactId]);

  useEffect(() => {
    if (!editing) return;
    const onKey = (event: KeyboardEvent) => {
      if ((event.metaKey || event.ctrlKey) && event.key.toLowerCase() === 's') {
        event.preventDefault();
        void save();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [editing, save]);

  return { editing, text, setText, saving, saved, failed, changedElsewhere, start, cancel, save };
}
