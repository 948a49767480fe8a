// The system prompt saves itself 800 ms after the last keystroke, and at once
// when the tab or the dialog closes. Only a save the cloud took counts as
// saved, so after a failure the next pause (or the close) tries again.
import { useCallback, useEffect, useRef, useState } from 'react';
import { userMessage } from '../../../lib/cloud/api-error';
import type { Clock, TimerHandle } from '../../../lib/clock';
import { updateHelper, useRefreshHelper } from '../api/helper';

export const PERSONA_SAVE_MS = 800;

export interface PersonaAutosave {
  readonly text: string;
  readonly error: string | null;
  edit(text: string): void;
}

/** `persona` is the record's, undefined until it is read; the field fills once it is. */
export function usePersonaAutosave(
  helperId: string,
  persona: string | null | undefined,
  clock: Clock,
): PersonaAutosave {
  const [text, setText] = useState(persona ?? '');
  const [error, setError] = useState<string | null>(null);
  const current = useRef(text);
  const saved = useRef((persona ?? '').trim());
  const loaded = useRef(persona !== undefined);
  const timer = useRef<TimerHandle | null>(null);
  const refresh = useRefreshHelper(helperId);
  const refreshRef = useRef(refresh);
  useEffect(() => {
    refreshRef.current = refresh;
  });

  useEffect(() => {
    if (loaded.current || persona === undefined) return;
    loaded.current = true;
    saved.current = (persona ?? '').trim();
    current.current = persona ?? '';
    setText(persona ?? '');
  }, [persona]);

  const save = useCallback(async () => {
    const value = current.current.trim();
    if (!loaded.current || value === saved.current) return;
    try {
      await updateHelper(helperId, { persona: value });
      saved.current = value;
      setError(null);
      void refreshRef.current();
    } catch (failure) {
      console.warn('Auto-save failed:', failure);
      setError(userMessage(failure, "Couldn't save the system prompt."));
    }
  }, [helperId]);

  const edit = useCallback(
    (next: string) => {
      current.current = next;
      setText(next);
      if (timer.current !== null) clock.clearTimeout(timer.current);
      timer.current = clock.setTimeout(() => {
        timer.current = null;
        void save();
      }, PERSONA_SAVE_MS);
    },
    [clock, save],
  );

  // Leaving the tab or closing the dialog saves what is typed without waiting.
  useEffect(
    () => () => {
      if (timer.current !== null) clock.clearTimeout(timer.current);
      timer.current = null;
      void save();
    },
    [clock, save],
  );

  return { text, error, edit };
}
