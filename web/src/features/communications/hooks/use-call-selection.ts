// The call log with its selection: a handed-off call selected when the log
// holds it, until the user chooses, and the selection kept across reloads.
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useState } from 'react';
import { userMessage } from '../../../lib/cloud/api-error';
import { callLogQuery, useCallLog } from '../api/phone';
import type { CallRecord } from './call-rules';

export const NO_CALLS = 'No calls yet. Connect Twilio in Settings to enable calling.';

export function useCallSelection(handedOffId: string) {
  const log = useCallLog();
  const client = useQueryClient();
  // Null until the user chooses: the handed-off call stands until then.
  const [chosen, setChosen] = useState<CallRecord | null | undefined>(undefined);
  const calls = log.data ?? [];

  const handedOff = handedOffId ? calls.find((call) => call.id === handedOffId) : undefined;
  const kept = chosen === undefined ? handedOff : chosen;
  // The fresh copy of the selected call once the log reloads; the kept one while it is not listed.
  const selected = (kept ? calls.find((call) => call.id === kept.id) : undefined) ?? kept ?? null;

  const select = useCallback((call: CallRecord | null) => setChosen(call), []);
  const reload = useCallback(() => void client.refetchQueries({ queryKey: callLogQuery.queryKey }), [client]);
  const failure = log.isError ? userMessage(log.error) : null;
  return { calls, selected, select, reload, failure, handedOffShown: chosen === undefined && handedOff !== undefined };
}
