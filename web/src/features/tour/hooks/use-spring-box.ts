// The spotlight's box, sprung towards its target every animation frame
// (stiffness 320, damping 32); it jumps there under reduced motion and when it
// first shows.
import { useEffect, useRef, useState } from 'react';
import { stepSpring, springSettled, type Spring, type SpringState } from '../../../lib/kit';
import type { Box } from './tour-steps';

export const SPOTLIGHT_SPRING: Spring = { stiffness: 320, damping: 32, mass: 1 };
const KEYS = ['left', 'top', 'width', 'height'] as const;
type Springs = Record<(typeof KEYS)[number], SpringState>;

const at = (box: Box): Springs => ({
  left: { value: box.left, velocity: 0 },
  top: { value: box.top, velocity: 0 },
  width: { value: box.width, velocity: 0 },
  height: { value: box.height, velocity: 0 },
});

export function useSpringBox(target: Box | null, reducedMotion: boolean): Box | null {
  const [animated, setAnimated] = useState<Box | null>(null);
  const springs = useRef<Springs | null>(null);

  useEffect(() => {
    if (!target) {
      springs.current = null;
      const frame = requestAnimationFrame(() => setAnimated(null));
      return () => cancelAnimationFrame(frame);
    }
    if (!springs.current || reducedMotion) springs.current = at(target);
    const state = springs.current;
    let frame = 0;
    let last = performance.now();
    const tick = (now: number) => {
      const dt = (now - last) / 1000;
      last = now;
      for (const key of KEYS) stepSpring(state[key], target[key], SPOTLIGHT_SPRING, dt);
      setAnimated({
        left: state.left.value,
        top: state.top.value,
        width: state.width.value,
        height: state.height.value,
      });
      if (!KEYS.every((key) => springSettled(state[key], target[key], 0.5))) frame = requestAnimationFrame(tick);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, [target, reducedMotion]);

  return target === null ? null : (animated ?? target);
}
