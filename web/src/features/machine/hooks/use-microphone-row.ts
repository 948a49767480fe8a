// The microphone row's state: read at once and every 1.5 s; "Enable" asks,
// then looks again a moment later and opens the settings pane if still off.
import { useCallback, useEffect, useRef, useState } from 'react';
import { askForMicrophone, microphoneOn, openMicrophonePane } from '../api/microphone';
import { systemClock, type Clock, type TimerHandle } from '../../../lib/clock';

export const MIC_POLL_MS = 1500;
export const MIC_RECHECK_MS = 1200;

export function useMicrophoneRow(clock: Clock = systemClock) {
  const [on, setOn] = useState<boolean | null>(null);
  const live = useRef(true);
  const recheck = useRef<TimerHandle | null>(null);

  useEffect(() => {
    live.current = true;
    let timer: TimerHandle | null = null;
    const read = () => {
      void microphoneOn().then((value) => live.current && setOn(value));
      timer = clock.setTimeout(read, MIC_POLL_MS);
    };
    read();
    return () => {
      live.current = false;
      if (timer !== null) clock.clearTimeout(timer);
      if (recheck.current !== null) clock.clearTimeout(recheck.current);
    };
  }, [clock]);

  const enable = useCallback(() => {
    void askForMicrophone().then(() => {
      if (!live.current) return;
      recheck.current = clock.setTimeout(() => {
        void microphoneOn().then((value) => {
          if (!live.current) return;
          setOn(value);
          if (!value) void openMicrophonePane();
        });
      }, MIC_RECHECK_MS);
    });
  }, [clock]);

  return { on, enable, openSettings: openMicrophonePane };
}
