// Numbers sprung towards their targets every animation frame, for views that
// animate by hand with the kit's springs. Under reduced motion they jump.
import { useEffect, useRef, useState } from 'react';
import { stepSpring, springSettled, type Spring, type SpringState } from './motion';

type Values<K extends string> = Readonly<Record<K, number>>;

/**
 * The sprung values; the first render shows `from` (or the target itself) and
 * springs on from there. A target that changes mid-flight keeps the velocity.
 */
export function useSpringValues<K extends string>(
  target: Values<K>,
  spring: Spring,
  { from, reduced }: { readonly from?: Values<K>; readonly reduced: boolean },
): Values<K> {
  const states = useRef<Record<string, SpringState> | null>(null);
  if (states.current === null) {
    const start = reduced ? target : (from ?? target);
    states.current = Object.fromEntries(
      Object.entries<number>(start).map(([key, value]) => [key, { value, velocity: 0 }]),
    );
  }
  const [shown, setShown] = useState<Values<K>>(() => (reduced ? target : (from ?? target)));
  const key = JSON.stringify(target);

  useEffect(() => {
    const goal = JSON.parse(key) as Record<string, number>;
    const springs = states.current as Record<string, SpringState>;
    const read = () => Object.fromEntries(Object.entries(springs).map(([name, s]) => [name, s.value])) as Values<K>;
    if (reduced) {
      for (const [name, value] of Object.entries(goal)) springs[name] = { value, velocity: 0 };
      const frame = requestAnimationFrame(() => setShown(read()));
      return () => cancelAnimationFrame(frame);
    }
    let frame = 0;
    let last = performance.now();
    const tick = (now: number) => {
      const dt = (now - last) / 1000;
      last = now;
      for (const [name, value] of Object.entries(goal)) {
        springs[name] ??= { value, velocity: 0 };
        stepSpring(springs[name], value, spring, dt);
      }
      setShown(read());
      const settled = Object.entries(goal).every(([name, value]) => springSettled(springs[name] as SpringState, value));
      if (!settled) frame = requestAnimationFrame(tick);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, [key, reduced, spring]);

  return shown;
}
