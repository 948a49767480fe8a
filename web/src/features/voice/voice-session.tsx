// The voice session the shell mounts for a personal account: it follows the
// voice store's wake and sleep and the focused companion, and runs the outer
// loop (token, room, reconnects, swaps) over the room the page can make.
import { useQueryClient } from '@tanstack/react-query';
import { useEffect } from 'react';
import { directApi } from '../../lib/cloud/api';
import { HELPERS_KEY, type Helper } from '../../lib/cloud/helpers';
import { decodeClaims } from '../../lib/cloud/session-token';
import { systemClock, type Clock } from '../../lib/clock';
import { pageStorage, SESSION_TOKEN_KEY } from '../../lib/page/page-storage';
import { createVoiceRoom } from '../../lib/voice-room/create-room';
import type { VoiceRoomFactory } from '../../lib/voice-room/voice-room';
import { useAuthStore } from '../../stores/auth-store';
import { showPlace } from '../../stores/swarm-reactions';
import { useSwarmStore, type RosterEntry } from '../../stores/swarm-store';
import { useVoiceStore } from '../../stores/voice-store';
import { startAudioTap } from './audio-tap';
import { unlockAudioOnFirstPress } from './audio-unlock';
import { startRoomSession } from './room-session';
import { createVoiceToasts } from './voice-toasts';
import { setLiveVoiceTokens, VoiceTokens, type VoiceTarget } from './voice-token';
import { createVoiceWrapper } from './voice-wrapper';

const LEGACY_USER_KEY = 'olvy_user_id';

/** The focused orchestrator; for a place (brain, marketplace) the main orchestrator, else the first. */
function targetEntry(occupantsFallBack: boolean): RosterEntry | null {
  const { orchestrators, focusIndex } = useSwarmStore.getState();
  const focused = orchestrators[focusIndex];
  if (focused && focused.kind === undefined) return focused;
  if (!occupantsFallBack) return null;
  const people = orchestrators.filter((entry) => entry.kind === undefined);
  return people.find((entry) => entry.orchestrator) ?? people[0] ?? null;
}

function userId(): string | null {
  const sub = decodeClaims(pageStorage.get(SESSION_TOKEN_KEY))?.sub;
  if (typeof sub === 'string' && sub !== '') return sub;
  const id = useAuthStore.getState().user?.id;
  return typeof id === 'string' && id !== '' ? id : null;
}

export interface VoiceSessionProps {
  readonly makeRoom?: VoiceRoomFactory;
  readonly clock?: Clock;
}

export function VoiceSession({ makeRoom = createVoiceRoom, clock = systemClock }: VoiceSessionProps) {
  const queryClient = useQueryClient();
  useEffect(() => {
    pageStorage.remove(LEGACY_USER_KEY);
    const stopUnlock = unlockAudioOnFirstPress();
    const voiceIdOf = (id: string) =>
      queryClient.getQueryData<Helper[]>(HELPERS_KEY)?.find((helper) => helper.id === id)?.voice_id ?? '';
    const target = (entry: RosterEntry | null): VoiceTarget | null =>
      entry ? { id: entry.id, label: entry.label || 'Olvy', voiceId: voiceIdOf(entry.id) } : null;
    const labelOf = (id: string | null) =>
      useSwarmStore.getState().orchestrators.find((entry) => entry.id === id)?.label ?? 'your companion';
    const toasts = createVoiceToasts(clock);
    const tokens = new VoiceTokens({ clock, request: (body) => directApi.livekit.token(body), userId });
    setLiveVoiceTokens(tokens);
    const wrapper = createVoiceWrapper({
      clock,
      tokens,
      makeRoom,
      toasts,
      swap: (body) => directApi.livekit.swap(body),
      focused: () => target(targetEntry(false)),
      focusCompanion: (id) => {
        const swarm = useSwarmStore.getState();
        const index = swarm.orchestrators.findIndex((entry) => entry.id === id);
        if (index >= 0) swarm.setFocusIndex(index);
      },
      labelOf,
      startSession: (room, roomName) =>
        startRoomSession({
          room,
          roomName,
          clock,
          toasts,
          wakeCall: (action, name) => directApi.livekit.wake(action, name),
          showPlace,
          labelOf,
          ...(typeof AudioContext === 'function' ? { startTap: startAudioTap } : {}),
        }),
    });
    const stopVoice = useVoiceStore.subscribe((state, before) => {
      if (state.awake && !before.awake) wrapper.setAwake(target(targetEntry(true)));
      else if (!state.awake && before.awake) wrapper.setAwake(null);
    });
    const stopFocus = useSwarmStore.subscribe((state, before) => {
      if (state.focusIndex !== before.focusIndex || state.orchestrators !== before.orchestrators)
        wrapper.focusChanged();
    });
    return () => {
      stopUnlock();
      stopVoice();
      stopFocus();
      wrapper.teardown();
      setLiveVoiceTokens(null);
    };
  }, [queryClient, makeRoom, clock]);
  // Key presses inside the session's own element stay there, away from window-wide shortcuts.
  return <div hidden data-voice-session onKeyDown={(event) => event.stopPropagation()} />;
}
