// One voice sample at a time: a new preview stops the one playing and aborts
// the request still under way, so two samples never overlap.
import { useCallback, useEffect, useRef, useState } from 'react';
import { fetchVoicePreview } from '../api/voices';

export const PREVIEW_FAILED = "Couldn't play the preview — try again.";

/** What the preview needs of an audio element. */
export interface PreviewAudio {
  play(): Promise<void>;
  pause(): void;
  onended: (() => void) | null;
}

export const browserAudio = (src: string): PreviewAudio => new Audio(src) as unknown as PreviewAudio;

export interface VoicePreview {
  /** The voice whose sample plays, if any. */
  readonly playing: string | null;
  readonly error: string | null;
  preview(voiceId: string, agentName: string): Promise<void>;
  stop(): void;
}

export function useVoicePreview(createAudio: (src: string) => PreviewAudio = browserAudio): VoicePreview {
  const [playing, setPlaying] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const request = useRef<AbortController | null>(null);
  const audio = useRef<PreviewAudio | null>(null);

  const stop = useCallback(() => {
    request.current?.abort();
    request.current = null;
    audio.current?.pause();
    audio.current = null;
    setPlaying(null);
  }, []);

  const preview = useCallback(
    async (voiceId: string, agentName: string) => {
      stop();
      setError(null);
      const controller = new AbortController();
      request.current = controller;
      let element: PreviewAudio | null = null;
      try {
        const sample = await fetchVoicePreview(voiceId, agentName, controller.signal);
        // A later preview took over while this one was on its way.
        if (controller.signal.aborted) return;
        request.current = null;
        if (sample === null) throw new Error('The preview held no audio.');
        const started = createAudio(`data:audio/mpeg;base64,${sample}`);
        element = started;
        audio.current = started;
        started.onended = () => {
          if (audio.current !== started) return;
          audio.current = null;
          setPlaying(null);
        };
        setPlaying(voiceId);
        await started.play();
      } catch {
        if (controller.signal.aborted || (element !== null && audio.current !== element)) return;
        audio.current = null;
        setPlaying(null);
        setError(PREVIEW_FAILED);
      }
    },
    [createAudio, stop],
  );

  useEffect(() => stop, [stop]);

  return { playing, error, preview, stop };
}
