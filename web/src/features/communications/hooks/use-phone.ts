// The dialer: the device made from the voice token, the call states and what
// each of them does, the keypad, muting and hanging up.
import { useCallback, useEffect, useRef, useState } from 'react';
import { fetchVoiceToken } from '../api/phone';
import { useCommsDeps } from './comms-deps';
import type { PhoneCall, VoiceDevice } from './voice-device';

export type CallState = 'idle' | 'connecting' | 'ringing' | 'connected';

export const CALL_STATUS: Readonly<Record<Exclude<CallState, 'idle'>, string>> = {
  connecting: 'Connecting...',
  ringing: 'Ringing...',
  connected: 'Connected',
};

const messageOf = (error: unknown) =>
  typeof error === 'object' && error !== null && typeof (error as { message?: unknown }).message === 'string'
    ? (error as { message: string }).message
    : '';

export interface Phone {
  readonly number: string;
  readonly setNumber: (number: string) => void;
  readonly state: CallState;
  readonly muted: boolean;
  readonly ready: boolean;
  readonly error: string;
  readonly place: () => void;
  readonly hangUp: () => void;
  readonly toggleMute: () => void;
  readonly pressKey: (key: string) => void;
  readonly backspace: () => void;
}

/** `onCallEnded` runs when a call was disconnected, so the log can show it. */
export function usePhone(initialNumber: string, onCallEnded: () => void): Phone {
  const { createDevice, warn } = useCommsDeps();
  const [number, setNumber] = useState(initialNumber);
  const [state, setState] = useState<CallState>('idle');
  const [muted, setMuted] = useState(false);
  const [ready, setReady] = useState(false);
  const [error, setError] = useState('');
  const device = useRef<VoiceDevice | null>(null);
  const call = useRef<PhoneCall | null>(null);
  // Which placing is current: a hang-up while connecting makes the late call stale.
  const attempt = useRef(0);

  useEffect(() => {
    let gone = false;
    let made: VoiceDevice | null = null;
    void (async () => {
      const token = await fetchVoiceToken();
      if (!token || gone) return;
      try {
        made = await createDevice(token);
        if (gone) return made.destroy();
        await made.register();
        if (gone) return;
        device.current = made;
        setReady(true);
      } catch (failure) {
        warn('[phone] Twilio Device init failed:', messageOf(failure));
      }
    })();
    return () => {
      gone = true;
      made?.destroy();
      device.current = null;
      call.current = null;
    };
  }, [createDevice, warn]);

  const forget = useCallback(() => {
    call.current = null;
    setState('idle');
    setMuted(false);
  }, []);

  const place = useCallback(() => {
    const to = number.trim();
    const current = device.current;
    if (!current || to === '' || state !== 'idle') return;
    setError('');
    setState('connecting');
    const mine = ++attempt.current;
    current.connect(to).then(
      (placed) => {
        if (attempt.current !== mine) return placed.disconnect();
        call.current = placed;
        const live = () => call.current === placed;
        placed.on('ringing', () => live() && setState('ringing'));
        placed.on('accept', () => live() && setState('connected'));
        placed.on('disconnect', () => {
          if (live()) forget();
          onCallEnded();
        });
        placed.on('cancel', () => live() && forget());
        placed.on('error', (failure) => {
          if (!live()) return;
          setError(failure?.message || 'Call failed');
          forget();
        });
      },
      (failure: unknown) => {
        if (attempt.current !== mine) return;
        setError(messageOf(failure) || 'Failed to connect');
        setState('idle');
      },
    );
  }, [number, state, forget, onCallEnded]);

  const hangUp = useCallback(() => {
    const current = call.current;
    attempt.current += 1;
    forget();
    current?.disconnect();
  }, [forget]);

  const toggleMute = useCallback(() => {
    if (!call.current) return;
    call.current.mute(!muted);
    setMuted(!muted);
  }, [muted]);

  const pressKey = useCallback(
    (key: string) => {
      if (state === 'connected' && call.current) call.current.sendDigits(key);
      else setNumber((before) => before + key);
    },
    [state],
  );

  const backspace = useCallback(() => setNumber((before) => before.slice(0, -1)), []);

  return { number, setNumber, state, muted, ready, error, place, hangUp, toggleMute, pressKey, backspace };
}
