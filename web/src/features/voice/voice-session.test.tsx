// The session as the shell would mount it, against the msw cloud: waking where
// no room can join asks for one token, then says voice is unreachable and sleeps.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, render } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { ScriptedRoom } from '../../lib/voice-room/scripted-room';
import { useNotificationStore } from '../../stores/notification-store';
import { useSwarmStore } from '../../stores/swarm-store';
import { useVoiceStore } from '../../stores/voice-store';
import { at, cloud } from '../../test/cloud';
import { VoiceSession } from './voice-session';

describe('the voice session', () => {
  it('asks once for a token for the focused companion, and a room that cannot join ends in the unavailable toast', async () => {
    const asked: unknown[] = [];
    cloud.use(
      http.post(at('/livekit/token'), async ({ request }) => {
        asked.push(await request.json());
        return HttpResponse.json({ token: 't', url: 'wss://voice.test', room: 'granted' });
      }),
    );
    const room = new ScriptedRoom();
    room.connectError = new Error('no peer connection');
    const focused = useSwarmStore.getState().orchestrators[useSwarmStore.getState().focusIndex]!;
    render(
      <QueryClientProvider client={new QueryClient()}>
        <VoiceSession makeRoom={() => room} />
      </QueryClientProvider>,
    );
    act(() => useVoiceStore.getState().wake(focused.id));
    await vi.waitFor(() => expect(useVoiceStore.getState().awake).toBe(false));
    expect(asked).toEqual([
      {
        room: expect.stringMatching(/^(voice-.+|session)-[0-9a-f]{6}$/),
        helper_id: focused.id,
        helper_name: focused.label,
        voice_id: '',
      },
    ]);
    expect(room.connects).toEqual([{ url: 'wss://voice.test', token: 't' }]);
    expect(useVoiceStore.getState().voiceError).toBe('api_unreachable');
    expect(useNotificationStore.getState().notifications).toMatchObject([
      { agentName: 'Voice', type: 'failure', summary: "Couldn't reach voice. Try again in a moment." },
    ]);
  });
});
