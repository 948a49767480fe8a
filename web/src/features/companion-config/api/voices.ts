// The voices a member may speak with, and a short spoken sample of one.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { api, directApi } from '../../../lib/cloud/api';

export interface Voice {
  readonly id: string;
  readonly name: string;
  readonly desc?: string;
  readonly gender?: string;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

export function voicesFrom(answer: unknown): Voice[] {
  const list = isRecord(answer) ? answer.voices : answer;
  return Array.isArray(list)
    ? (list.filter((v) => isRecord(v) && typeof v.id === 'string' && typeof v.name === 'string') as Voice[])
    : [];
}

export const voicesQuery = () =>
  queryOptions({
    queryKey: ['voices'] as const,
    queryFn: async () => voicesFrom(await api.voices.list<unknown>()),
    staleTime: 300_000,
  });

export const useVoices = () => useQuery(voicesQuery());

/** The sample's MP3 as base64, or null when the answer holds none. */
export async function fetchVoicePreview(
  voiceId: string,
  agentName: string,
  signal: AbortSignal,
): Promise<string | null> {
  const answer = await directApi.voicePreview.play<{ audio_base64?: unknown }>(
    { voice_id: voiceId, agent_name: agentName },
    signal,
  );
  return typeof answer?.audio_base64 === 'string' && answer.audio_base64 !== '' ? answer.audio_base64 : null;
}
