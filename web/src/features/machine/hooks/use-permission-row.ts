// A first-run permission row's state: while active, read at once and every
// 1.5 s (a failed read counts as off); "Enable" asks, looks again a moment
// later and opens the settings pane when still off.
import { useCallback, useEffect, useRef, useState } from 'react';
import { systemClock, type Clock, type TimerHandle } from '../../../lib/clock';

export const PERMISSION_POLL_MS = 1500;
export const PERMISSION_RECHECK_MS = 1200;

export interface PermissionProbe {
  readonly read: () => Promise<boolean>;
  readonly request: () => Promise<unknown>;
  readonly openSettings: () => Promise<unknown>;
}

export function usePermissionRow(probe: PermissionProbe, active: boolean, clock: Clock = systemClock) {
  const [on, setOn] = useState<boolean | null>(null);
  const live = useRef(true);
  const recheck = useRef<TimerHandle | null>(null);
  const latest = useRef(probe);
  useEffect(() => {
    latest.current = probe;
  });
  const read = useCallback(() => latest.current.read().catch(() => false), []);

  useEffect(() => {
    live.current = true;
    if (!active) return;
    let timer: TimerHandle | null = null;
    const poll = () => {
      void read().then((value) => live.current && setOn(value));
      timer = clock.setTimeout(poll, PERMISSION_POLL_MS);
    };
    poll();
    return () => {
      live.current = false;
      if (timer !== null) clock.clearTimeout(timer);
      if (recheck.current !== null) clock.clearTimeout(recheck.current);
    };
  }, [active, clock, read]);

  const enable = useCallback(() => {
    void latest.current
      .request()
      .catch(() => undefined)
      .then(() => {
        if (!live.current) return;
        recheck.current = clock.setTimeout(() => {
          void read().then((value) => {
            if (!live.current) return;
            setOn(value);
            if (!value) void latest.current.openSettings().catch(() => undefined);
          });
        }, PERMISSION_RECHECK_MS);
      });
  }, [clock, read]);

  return { on, enable, openSettings: () => void latest.current.openSettings().catch(() => undefined) };
}
