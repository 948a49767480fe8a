// @vitest-environment node
import { beforeEach, describe, expect, it } from 'vitest';
import { useVoiceStore } from '../../../stores/voice-store';
import { relayToVoice } from './voice-relay';

let sent: string[];
const relay = (payload: Record<string, unknown>) => relayToVoice(payload, {} as never);

describe('a delegation result relayed to voice', () => {
  beforeEach(() => {
    sent = [];
    useVoiceStore.setState({ awake: true, voiceCompanionId: 'juno', sendData: (text) => void sent.push(String(text)) });
  });

  it.each([
    [{ helper_id: 'juno', helper_name: 'Juno', summary: 'Booked' }, 'Juno'],
    [{ helper_id: 'juno', summary: 'Booked' }, 'companion'],
  ])('is sent while awake on that companion: %j', (payload, from) => {
    relay(payload);
    expect(sent.map((text) => JSON.parse(text))).toEqual([
      { action: 'dispatch_result', from_name: from, summary: 'Booked' },
    ]);
  });

  it.each([
    ['asleep', { awake: false }],
    ['on another companion', { voiceCompanionId: 'pax' }],
  ])('is not sent %s', (_case, state) => {
    useVoiceStore.setState(state);
    relay({ helper_id: 'juno', helper_name: 'Juno', summary: 'Booked' });
    expect(sent).toEqual([]);
  });

  it('survives a data channel that refuses', () => {
    useVoiceStore.setState({
      sendData: () => {
        throw new Error('Room not connected');
      },
    });
    expect(() => relay({ helper_id: 'juno', summary: 'Booked' })).not.toThrow();
  });
});
