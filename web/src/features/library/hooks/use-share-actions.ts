// The share popover's actions: one runs at a time per button, each failure has
// its sentence, every change is followed by a fresh read, and a created link is
// copied with a short "Copied" mark.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { writeToClipboard } from '../../../lib/clipboard';
import { systemClock, type Clock, type TimerHandle } from '../../../lib/clock';
import { libraryKeys } from '../api/keys';
import { addPerson, createLink, removePerson, revokeLink } from '../api/sharing';

export const COPIED_MARK_MS = 2_000;

export const SHARE_FAILURES = {
  link: "Couldn't create a link — try again.",
  revoke: "Couldn't revoke the link — try again.",
  add: "Couldn't add that person — try again.",
  remove: "Couldn't remove that person — try again.",
} as const;

export interface ShareEnv {
  readonly clock: Clock;
  /** Puts a text still to come on the clipboard. */
  readonly write: (text: Promise<string>) => Promise<void>;
}

const pageEnv: ShareEnv = { clock: systemClock, write: writeToClipboard };

export function useShareActions(artifactId: string, env: ShareEnv = pageEnv) {
  const client = useQueryClient();
  const [busy, setBusy] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);
  const timer = useRef<TimerHandle | null>(null);
  const { clock, write } = env;
  useEffect(() => () => void (timer.current !== null && clock.clearTimeout(timer.current)), [clock]);

  const run = useCallback(
    async (button: string, failureText: string, change: () => Promise<unknown>) => {
      setFailure(null);
      setBusy(button);
      try {
        await change();
      } catch {
        setFailure(failureText);
      } finally {
        setBusy((current) => (current === button ? null : current));
        void client.invalidateQueries({ queryKey: libraryKeys.sharing(artifactId) });
      }
    },
    [client, artifactId],
  );

  /** "Copy link" and "Create link": a new link, its address on the clipboard. */
  const makeLink = (button: 'copy' | 'create') =>
    run(button, SHARE_FAILURES.link, async () => {
      const url = createLink(artifactId);
      // Started inside the press; a refused clipboard leaves no "Copied" but the link stands.
      const written = write(url).then(
        () => true,
        () => false,
      );
      await url;
      if (!(await written)) return;
      setCopied(true);
      if (timer.current !== null) clock.clearTimeout(timer.current);
      timer.current = clock.setTimeout(() => {
        timer.current = null;
        setCopied(false);
      }, COPIED_MARK_MS);
    });

  return {
    busy,
    failure,
    copied,
    copyLink: () => makeLink('copy'),
    createLink: () => makeLink('create'),
    revoke: () => run('revoke', SHARE_FAILURES.revoke, () => revokeLink(artifactId)),
    add: (userId: string) => run(`add:${userId}`, SHARE_FAILURES.add, () => addPerson(artifactId, userId)),
    remove: (userId: string) => run(`remove:${userId}`, SHARE_FAILURES.remove, () => removePerson(artifactId, userId)),
  };
}
