// Answering one application, folder or macOS-permission card. For a macOS
// permission the request goes to macOS first and the card waits for the
// switch; the native request is answered only after that.
import { useCallback, useEffect, useRef, useState } from 'react';
import { refreshAppGrants } from '../api/app-grants';
import { grantNative } from '../api/grant-requests';
import { systemClock, type Clock, type TimerHandle } from '../../../lib/clock';
import { useNotificationStore } from '../../../stores/notification-store';
import { isOsKind } from './grant-text';

/** How often the permission is read while the card waits for macOS. */
export const OS_POLL_MS = 1000;
/** How long the card waits for macOS after its request answered. */
export const OS_WAIT_MS = 90_000;
export const CLOSE_MS = 2000;
export const CLOSE_WITH_MESSAGE_MS = 6000;

export const MACOS_DID_NOT_TURN_ON =
  "macOS didn't turn it on. If no prompt appeared, macOS has already listed Olvy OS — the switch is in System Settings.";

export type CardResult = 'approved' | 'denied';
export type GrantCardPhase = 'pending' | 'submitting' | 'waiting-for-macos' | 'resolved';

export interface GrantCardState {
  readonly phase: GrantCardPhase;
  readonly result: CardResult | null;
  readonly message: string | null;
}

export function messageOf(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

const sleep = (clock: Clock, ms: number) => new Promise<void>((done) => clock.setTimeout(done, ms));

/** Closes the card a moment after its answer: longer when there is a message to read. */
export function useCloseAfter(onClose: () => void, clock: Clock = systemClock) {
  const timer = useRef<TimerHandle | null>(null);
  const closeRef = useRef(onClose);
  useEffect(() => {
    closeRef.current = onClose;
  });
  useEffect(
    () => () => {
      if (timer.current !== null) clock.clearTimeout(timer.current);
    },
    [clock],
  );
  return useCallback(
    (ms: number) => {
      timer.current = clock.setTimeout(() => closeRef.current(), ms);
    },
    [clock],
  );
}

export interface CardCallbacks {
  /** Runs as the card answers, before the notification is marked answered. */
  readonly onAnswered?: () => void;
  readonly onClose: () => void;
}

export function useGrantCard(
  nonce: string,
  kind: string,
  { onAnswered, onClose }: CardCallbacks,
  clock: Clock = systemClock,
) {
  const [state, setState] = useState<GrantCardState>({ phase: 'pending', result: null, message: null });
  const busy = useRef(false);
  const live = useRef(true);
  const closeAfter = useCloseAfter(onClose, clock);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const finish = useCallback(
    (result: CardResult, message: string | null = null) => {
      if (!live.current) return;
      setState({ phase: 'resolved', result, message });
      onAnswered?.();
      useNotificationStore.getState().resolveApproval(nonce, result);
      closeAfter(message ? CLOSE_WITH_MESSAGE_MS : CLOSE_MS);
    },
    [nonce, closeAfter, onAnswered],
  );

  // True once macOS reports the permission on; false when the wait ran out or the card went away.
  const waitForMacos = useCallback(
    async (osKind: 'accessibility' | 'screen_recording') => {
      const granted = await grantNative.request(osKind).catch(() => false);
      if (granted === true) return true;
      // Reads on a fixed beat from the request's answer, however long each read takes.
      const started = clock.now();
      for (let poll = 1; poll * OS_POLL_MS <= OS_WAIT_MS; poll += 1) {
        await sleep(clock, Math.max(0, started + poll * OS_POLL_MS - clock.now()));
        if (!live.current) return false;
        if ((await grantNative.status(osKind).catch(() => false)) === true) return true;
      }
      return false;
    },
    [clock],
  );

  const allow = useCallback(async () => {
    if (busy.current) return;
    busy.current = true;
    try {
      if (isOsKind(kind)) {
        setState({ phase: 'waiting-for-macos', result: null, message: null });
        const on = await waitForMacos(kind);
        if (!live.current) return;
        if (!on) {
          await grantNative.respond(nonce, false).catch(() => {});
          finish('denied', MACOS_DID_NOT_TURN_ON);
          return;
        }
      } else {
        setState({ phase: 'submitting', result: null, message: null });
      }
      await grantNative.respond(nonce, true);
      if (kind === 'app') void refreshAppGrants();
      finish('approved');
    } catch (error) {
      finish('denied', messageOf(error));
    }
  }, [kind, nonce, finish, waitForMacos]);

  const decline = useCallback(async () => {
    if (busy.current) return;
    busy.current = true;
    setState({ phase: 'submitting', result: null, message: null });
    try {
      await grantNative.respond(nonce, false);
      finish('denied');
    } catch (error) {
      finish('denied', messageOf(error));
    }
  }, [nonce, finish]);

  const openSettings = useCallback(() => {
    if (isOsKind(kind)) void grantNative.openSettings(kind).catch(() => {});
  }, [kind]);

  return { state, allow, decline, openSettings };
}
