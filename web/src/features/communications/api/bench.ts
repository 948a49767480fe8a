// The test benches' cloud calls: the agents' configuration and its changes,
// the voices with their previews, the test room's token and the SMS test chat.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { api, directApi } from '../../../lib/cloud/api';
import { agentConfigQuery } from '../../../lib/cloud/agent-config';
import type { VoiceToken } from '../../../lib/cloud/catalogue';
import { voicesOf, type AgentChannel, type AgentPatch } from '../hooks/bench-rules';

// Read at every opening of a bench, never from an earlier one.
export const useAgentConfig = () => useQuery({ ...agentConfigQuery, gcTime: 0, staleTime: 0 });

export const saveAgent = (channel: AgentChannel, patch: AgentPatch) =>
  directApi.agentConfig.update(channel, { ...patch });

export const VOICE_FILTER = { gender: 'female', limit: 10 } as const;

export const voicesQuery = queryOptions({
  queryKey: ['communications-voices'],
  queryFn: async () => voicesOf(await api.voices.list(VOICE_FILTER)),
  gcTime: 0,
  staleTime: 0,
  retry: false,
});

export const useVoices = () => useQuery(voicesQuery);

export const previewText = (agentName: string) => `Hey, this is ${agentName}. How can I help you today?`;

/** The MP3 data of a preview, or null when none came back. */
export async function fetchPreview(voiceId: string, agentName: string): Promise<string | null> {
  const answer = await directApi.voicePreview.play<{ audio_base64?: unknown } | null>({
    voice_id: voiceId,
    agent_name: agentName,
    text: previewText(agentName),
  });
  return typeof answer?.audio_base64 === 'string' && answer.audio_base64 !== '' ? answer.audio_base64 : null;
}

export const PHONE_AGENT = 'phone-agent';

export const testRoomToken = (voiceId: string | undefined): Promise<VoiceToken> =>
  directApi.livekit.token({ agent_name: PHONE_AGENT, voice_id: voiceId });

/** The SMS agent's reply, or null when the answer has none. */
export async function sendSmsTest(body: string): Promise<string | null> {
  const answer = await directApi.communications.smsTest<{ response?: unknown } | null>(body);
  return typeof answer?.response === 'string' ? answer.response : null;
}

export const clearSmsTest = () => directApi.communications.clearSmsTest();
