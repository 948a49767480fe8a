// The microphone row's state: read at once and every 1.5 s; "Enable" asks,
// then looks again a moment later and opens the settings pane if still off.
import { useCallback, useEffect, useRef, useState } from 'react';
import { askForMicrophone, microphoneOn, openMicrophonePane } from '../api/microphone';

export const MIC_POLL_MS = 1500;
export const MIC_RECHECK_MS = 1200;

export function useMicrophoneRow() {
  const [on, setOn] = useState<boolean | null>(null);
  const live = useRef(true);
  const recheck = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(() => {
    live.current = true;
    const read = () => void microphoneOn().then((value) => live.current && setOn(value));
    read();
    const timer = setInterval(read, MIC_POLL_MS);
    return () => {
      live.current = false;
      clearInterval(timer);
      if (recheck.current !== null) clearTimeout(recheck.current);
    };
  }, []);

  const enable = useCallback(() => {
    void askForMicrophone().then(() => {
      if (!live.current) return;
      recheck.current = setTimeout(() => {
        void microphoneOn().then((value) => {
          if (!live.current) return;
          setOn(value);
          if (!value) void openMicrophonePane();
        });
      }, MIC_RECHECK_MS);
    });
  }, []);

  return { on, enable, openSettings: openMicrophonePane };
}
