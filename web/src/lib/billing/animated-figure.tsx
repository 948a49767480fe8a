// A credit figure that counts from its previous value to the new one, or jumps
// when the user asked for less motion.
import { useEffect, useRef, useState } from 'react';
import { systemClock, type Clock } from '../clock';
import { pageFrames, type FrameSource } from '../page/frames';
import { prefersReducedMotion } from '../page/media-query';
import { cubicBezier } from './ease';
import { formatCredits } from './format';

export const FIGURE_MS = 900;
const ease = cubicBezier(0.2, 0.9, 0.3, 1);

export interface AnimatedFigureProps {
  readonly value: number;
  readonly format?: (value: number) => string;
  readonly clock?: Clock;
  readonly frames?: FrameSource;
}

export function AnimatedFigure({ value, format = formatCredits, clock = systemClock, frames }: AnimatedFigureProps) {
  const [shown, setShown] = useState(value);
  const shownRef = useRef(value);
  useEffect(() => {
    const from = shownRef.current;
    const show = (next: number) => {
      shownRef.current = next;
      setShown(next);
    };
    if (from === value || !Number.isFinite(from) || !Number.isFinite(value) || prefersReducedMotion()) {
      show(value);
      return;
    }
    const source = frames ?? pageFrames(clock);
    const start = clock.now();
    let handle = 0;
    const step = () => {
      const progress = Math.min(1, (clock.now() - start) / FIGURE_MS);
      show(from + (value - from) * ease(progress));
      if (progress < 1) handle = source.request(step);
    };
    handle = source.request(step);
    return () => source.cancel(handle);
  }, [value, clock, frames]);
  return <>{format(shown)}</>;
}
