// A delegation's result told to the live voice conversation, when voice is
// awake on the companion that delegated; otherwise only logged, with why.
import { useVoiceStore } from '../../../stores/voice-store';
import type { StreamHandler } from './stream-handlers';

const textOf = (value: unknown): string | null => (typeof value === 'string' ? value : null);

export const relayToVoice: StreamHandler = (payload) => {
  const { awake, voiceCompanionId, sendData } = useVoiceStore.getState();
  const helperId = textOf(payload.helper_id);
  const matches = helperId !== null && helperId === voiceCompanionId;
  if (!awake || !matches || !sendData) {
    console.log('[voice-bridge] dispatch summary NOT relayed to voice:', {
      awake,
      helperId,
      voiceCompanionId,
      matches,
      hasSendData: sendData !== null,
    });
    return;
  }
  const message = JSON.stringify({
    action: 'dispatch_result',
    from_name: textOf(payload.helper_name) ?? 'companion',
    summary: payload.summary,
  });
  try {
    const sent = sendData(message) as unknown;
    if (sent instanceof Promise) {
      sent.catch((error: unknown) => console.warn('[voice-bridge] Failed to relay dispatch summary:', error));
    }
  } catch (error) {
    console.warn('[voice-bridge] Failed to relay dispatch summary:', error);
  }
};
