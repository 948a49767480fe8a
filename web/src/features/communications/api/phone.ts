// The phone tab's cloud calls: the voice client's token, the call log and a
// call's recording.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { directApi } from '../../../lib/cloud/api';
import { callsOf, type CallRecord } from '../hooks/call-rules';

/** The voice client's token; a failed request counts as none. */
export async function fetchVoiceToken(): Promise<string | null> {
  try {
    const answer = await directApi.communications.voiceToken<{ token?: unknown } | null>();
    return typeof answer?.token === 'string' && answer.token !== '' ? answer.token : null;
  } catch {
    return null;
  }
}

export const fetchCalls = async (): Promise<CallRecord[]> => callsOf(await directApi.communications.calls());

// Read afresh at every opening: the log is live data.
export const callLogQuery = queryOptions({
  queryKey: ['communications-calls'],
  queryFn: fetchCalls,
  gcTime: 0,
  staleTime: 0,
  retry: false,
});

export const useCallLog = () => useQuery(callLogQuery);

export async function fetchRecordingUrl(callId: string): Promise<string> {
  const answer = await directApi.communications.recording<{ url?: unknown } | null>(callId);
  if (typeof answer?.url !== 'string' || answer.url === '') throw new Error('No recording address came back.');
  return answer.url;
}
