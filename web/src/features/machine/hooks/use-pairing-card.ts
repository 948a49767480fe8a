// The extension's pairing card: it shows the code and listens for the
// extension; the first connection allows, "Not now" declines, and either way
// the card answers once and closes a moment later.
import { useCallback, useEffect, useRef, useState } from 'react';
import { bridgeNative } from '../api/browser-bridge';
import { systemClock, type Clock } from '../../../lib/clock';
import { useNotificationStore } from '../../../stores/notification-store';
import { relayStatusOf } from './browser-text';
import { CLOSE_MS, useCloseAfter, type CardCallbacks, type CardResult } from './use-grant-card';
import { stoppable } from '../../../lib/native/native-call';

export interface PairingCardState {
  /** Null until the host gives it; it stays null when the host cannot. */
  readonly code: string | null;
  readonly result: CardResult | null;
}

export function usePairingCard(nonce: string, { onAnswered, onClose }: CardCallbacks, clock: Clock = systemClock) {
  const [code, setCode] = useState<string | null>(null);
  const [result, setResult] = useState<CardResult | null>(null);
  const answered = useRef(false);
  const closeAfter = useCloseAfter(onClose, clock);

  const settle = useCallback(
    (allow: boolean) => {
      if (answered.current) return;
      answered.current = true;
      const outcome: CardResult = allow ? 'approved' : 'denied';
      // The host settles the request; a refusal there (say, it already timed out) changes nothing here.
      void bridgeNative.respond(nonce, allow).catch(() => {});
      setResult(outcome);
      onAnswered?.();
      useNotificationStore.getState().resolveApproval(nonce, outcome);
      closeAfter(CLOSE_MS);
    },
    [nonce, onAnswered, closeAfter],
  );
  const settleRef = useRef(settle);
  useEffect(() => {
    settleRef.current = settle;
  });

  useEffect(() => {
    let live = true;
    bridgeNative.pairingCode().then(
      (answer) => {
        if (live) setCode(String(answer));
      },
      () => {},
    );
    const stop = stoppable(
      bridgeNative.listen((payload) => {
        if (live && relayStatusOf(payload).connected) settleRef.current(true);
      }),
    );
    return () => {
      live = false;
      stop();
    };
  }, []);

  const decline = useCallback(() => settle(false), [settle]);
  const state: PairingCardState = { code, result };
  return { state, decline };
}
