// Voice previews, one at a time: a press while one plays only stops it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { fetchPreview } from '../api/bench';
import { useCommsDeps, type PlayingClip } from './comms-deps';

export function useVoicePreview(agentName: string) {
  const { playClip } = useCommsDeps();
  const [playing, setPlaying] = useState<string | null>(null);
  const clip = useRef<PlayingClip | null>(null);
  // Which press is current: a stop makes a preview still on its way stale.
  const press = useRef(0);

  const stop = useCallback(() => {
    press.current += 1;
    clip.current?.stop();
    clip.current = null;
    setPlaying(null);
  }, []);

  const toggle = useCallback(
    (voiceId: string) => {
      if (playing !== null) return stop();
      const mine = ++press.current;
      setPlaying(voiceId);
      const done = () => {
        if (press.current !== mine) return;
        clip.current = null;
        setPlaying(null);
      };
      fetchPreview(voiceId, agentName).then((audio) => {
        if (press.current !== mine) return;
        if (!audio) return done();
        const started = playClip(audio);
        clip.current = started;
        void started.ended.then(done);
      }, done);
    },
    [playing, stop, agentName, playClip],
  );

  useEffect(() => () => clip.current?.stop(), []);

  return { playing, toggle };
}
