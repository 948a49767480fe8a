// Answering a machine-access card: "Allow" turns on what the companion needs; "Not now" sends nothing.
import { useCallback, useRef, useState } from 'react';
import { grantMachineAccess, MACHINE_ACCESS_CHANGED_EVENT } from '../api/grant-machine-access';
import { systemClock, type Clock } from '../../../lib/clock';
import { useNotificationStore } from '../../../stores/notification-store';
import {
  CLOSE_MS,
  CLOSE_WITH_MESSAGE_MS,
  messageOf,
  useCloseAfter,
  type CardCallbacks,
  type GrantCardState,
} from './use-grant-card';

export function useMachineAccessCard(
  requestId: string,
  companionId: string,
  needs: readonly string[],
  { onAnswered, onClose }: CardCallbacks,
  clock: Clock = systemClock,
) {
  const [state, setState] = useState<GrantCardState>({ phase: 'pending', result: null, message: null });
  const busy = useRef(false);
  const closeAfter = useCloseAfter(onClose, clock);

  const finish = useCallback(
    (result: 'approved' | 'denied', message: string | null) => {
      setState({ phase: 'resolved', result, message });
      onAnswered?.();
      useNotificationStore.getState().resolveApproval(requestId, result);
      closeAfter(result === 'approved' ? CLOSE_MS : CLOSE_WITH_MESSAGE_MS);
    },
    [requestId, closeAfter, onAnswered],
  );

  const allow = useCallback(async () => {
    if (busy.current) return;
    busy.current = true;
    setState({ phase: 'submitting', result: null, message: null });
    try {
      await grantMachineAccess(companionId, needs);
      window.dispatchEvent(new Event(MACHINE_ACCESS_CHANGED_EVENT));
      finish('approved', null);
    } catch (error) {
      finish('denied', messageOf(error));
    }
  }, [companionId, needs, finish]);

  const decline = useCallback(() => {
    if (busy.current) return;
    busy.current = true;
    finish('denied', null);
  }, [finish]);

  return { state, allow, decline };
}
