// Answering one tool approval on a card or a toast: both buttons wait while the
// answer travels; an answer that arrived shows its result and the card closes
// 2 s later; one that failed brings the buttons back with the error. A
// resolution from elsewhere (the stream, another window) closes it the same way.
import { useCallback, useEffect, useRef, useState } from 'react';
import { systemClock, type Clock } from '../../../lib/clock';
import type { AppNotification } from '../../../stores/notification-store';
import { ANSWER_FAILED, answerApproval, type ApprovalResult } from '../api/answer';

export const CLOSE_AFTER_MS = 2000;

export type AnswerPhase = 'pending' | 'submitting' | 'resolved' | 'error';

export interface AnswerState {
  readonly phase: AnswerPhase;
  readonly result: ApprovalResult | null;
  readonly error: string | null;
}

export interface AnswerOptions {
  readonly clock?: Clock;
  readonly answer?: (approvalId: string, approve: boolean) => Promise<ApprovalResult>;
  /** The card has shown its result long enough. */
  readonly onSettled: () => void;
}

const resultOf = (value: unknown): ApprovalResult => (value === 'denied' ? 'denied' : 'approved');

export function useApprovalAnswer(notification: AppNotification, options: AnswerOptions) {
  const { clock = systemClock, answer = answerApproval } = options;
  const [state, setState] = useState<AnswerState>(() =>
    notification.resolved
      ? { phase: 'resolved', result: resultOf(notification.resolvedResult), error: null }
      : { phase: 'pending', result: null, error: null },
  );
  const settled = useRef(options.onSettled);
  useEffect(() => {
    settled.current = options.onSettled;
  });
  const closing = useRef(false);
  const busy = useRef(false);

  const closeSoon = useCallback(() => {
    if (closing.current) return;
    closing.current = true;
    clock.setTimeout(() => settled.current(), CLOSE_AFTER_MS);
  }, [clock]);

  // Resolved by another route.
  const { resolved, resolvedResult } = notification;
  useEffect(() => {
    if (!resolved || busy.current) return;
    setState({ phase: 'resolved', result: resultOf(resolvedResult), error: null });
    closeSoon();
  }, [resolved, resolvedResult, closeSoon]);

  const respond = useCallback(
    async (approve: boolean) => {
      const approvalId = notification.approvalId;
      if (busy.current || closing.current || approvalId === undefined) return;
      busy.current = true;
      setState({ phase: 'submitting', result: null, error: null });
      try {
        const result = await answer(approvalId, approve);
        setState({ phase: 'resolved', result, error: null });
        closeSoon();
      } catch {
        setState({ phase: 'error', result: null, error: ANSWER_FAILED });
      } finally {
        busy.current = false;
      }
    },
    [answer, closeSoon, notification.approvalId],
  );

  return { state, approve: () => void respond(true), deny: () => void respond(false) };
}
