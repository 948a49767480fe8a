// A test call with the phone agent in a room of the voice service: the token,
// the join with the microphone published, the counter, the agent's state and
// muting. A room that cannot be joined leaves things as they were.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { RoomAgentState, RoomConnectionState, VoiceRoom } from '../../../lib/voice-room/voice-room';
import { testRoomToken } from '../api/bench';
import { useCommsDeps } from './comms-deps';

export type TestCallPhase = 'idle' | 'starting' | 'live';

export function testCallStatus(connection: RoomConnectionState, agent: RoomAgentState | null): string {
  if (connection !== 'connected') return 'Connecting...';
  if (agent === 'speaking') return 'Agent Speaking';
  if (agent === 'thinking') return 'Thinking...';
  if (agent === 'listening') return 'Listening';
  return 'Connecting...';
}

export function useTestCall() {
  const { createRoom, clock } = useCommsDeps();
  const [phase, setPhase] = useState<TestCallPhase>('idle');
  const [seconds, setSeconds] = useState(0);
  const [connection, setConnection] = useState<RoomConnectionState>('connecting');
  const [agent, setAgent] = useState<RoomAgentState | null>(null);
  const [muted, setMuted] = useState(false);
  const room = useRef<VoiceRoom | null>(null);
  const unsubscribe = useRef<(() => void)[]>([]);
  const tick = useRef<ReturnType<typeof clock.setTimeout> | null>(null);

  const stopTicking = useCallback(() => {
    if (tick.current !== null) clock.clearTimeout(tick.current);
    tick.current = null;
  }, [clock]);

  const leave = useCallback(() => {
    const current = room.current;
    room.current = null;
    for (const off of unsubscribe.current) off();
    unsubscribe.current = [];
    stopTicking();
    setPhase('idle');
    setSeconds(0);
    setConnection('connecting');
    setAgent(null);
    setMuted(false);
    void current?.disconnect();
  }, [stopTicking]);

  const start = useCallback(
    async (voiceId: string | undefined) => {
      if (phase !== 'idle') return;
      setPhase('starting');
      let granted;
      try {
        granted = await testRoomToken(voiceId);
      } catch {
        setPhase('idle');
        return;
      }
      const joined = createRoom();
      room.current = joined;
      unsubscribe.current = [
        joined.on('connectionState', (state) => {
          if (room.current !== joined) return;
          if (state === 'disconnected') leave();
          else setConnection(state);
        }),
        joined.on('agentState', (state) => room.current === joined && setAgent(state)),
      ];
      try {
        await joined.connect(granted.url, granted.token);
        await joined.publishMicrophone();
      } catch {
        if (room.current === joined) leave();
        return;
      }
      if (room.current !== joined) return;
      setConnection('connected');
      setPhase('live');
      setSeconds(0);
      const count = () => {
        tick.current = clock.setTimeout(() => {
          setSeconds((before) => before + 1);
          count();
        }, 1_000);
      };
      count();
    },
    [phase, createRoom, clock, leave],
  );

  const toggleMute = useCallback(() => {
    const current = room.current;
    if (!current) return;
    const next = !muted;
    current.setMicrophoneEnabled(!next).then(
      () => setMuted(next),
      () => undefined,
    );
  }, [muted]);

  // The room is left with the bench.
  useEffect(() => () => leave(), [leave]);

  return { phase, seconds, status: testCallStatus(connection, agent), muted, start, end: leave, toggleMute };
}
