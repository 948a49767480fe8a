// The authenticator set-up runs on the one-time token of the sign-in, kept
// in the session-token slot so the two set-up calls carry it. It is no session:
// it leaves the slot however the page is left (done, navigated away, reloaded
// or closed), so it can never be taken for one later.
import { useEffect } from 'react';
import { pageStorage, SESSION_TOKEN_KEY } from '../../../lib/page/page-storage';

export function removeSetupToken(token: string | null): void {
  // Only our own token: a session that arrived meanwhile stays.
  if (token !== null && pageStorage.get(SESSION_TOKEN_KEY) === token) pageStorage.remove(SESSION_TOKEN_KEY);
}

/** Keeps `token` in the slot while the calling page is shown. Call it before the effects that use the slot. */
export function useSetupToken(token: string | null, target: EventTarget = window): void {
  useEffect(() => {
    if (token === null) return;
    pageStorage.set(SESSION_TOKEN_KEY, token);
    const leave = () => removeSetupToken(token);
    target.addEventListener('pagehide', leave);
    return () => {
      target.removeEventListener('pagehide', leave);
      leave();
    };
  }, [token, target]);
}
