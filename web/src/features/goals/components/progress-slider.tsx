// A goal's progress: a thin track with an eased warm fill and five milestone
// diamonds; pointer and keys move it in steps of 5.
import { useRef, type KeyboardEvent, type PointerEvent } from 'react';
import { palette, springPanel, useSpringValues, withAlpha } from '../../../lib/kit';
import { REDUCED_MOTION, useMediaQuery } from '../../../lib/page/media-query';
import {
  MILESTONES,
  milestoneLook,
  progressAtFraction,
  progressForKey,
  progressWord,
  type MilestoneLook,
} from '../hooks/goal-rules';

interface Props {
  readonly title: string;
  readonly value: number;
  readonly onChange: (value: number) => void;
}

const MARK = 7;

function markStyle(look: MilestoneLook) {
  if (look === 'reached') {
    return {
      background: palette.warm,
      border: `1px solid ${palette.warm}`,
      boxShadow: `0 0 6px ${palette.accentGlow}`,
    };
  }
  if (look === 'next') return { background: palette.page, border: `1px solid ${palette.warm}` };
  return { background: palette.page, border: `1px solid ${withAlpha('#ffffff', 0.45)}` };
}

export function ProgressSlider({ title, value, onChange }: Props) {
  const track = useRef<HTMLDivElement>(null);
  const reduced = useMediaQuery(REDUCED_MOTION, false);
  const { fill } = useSpringValues({ fill: value }, springPanel, { reduced });

  const setAt = (clientX: number) => {
    const rect = track.current?.getBoundingClientRect();
    if (!rect || rect.width <= 0) return;
    onChange(progressAtFraction((clientX - rect.left) / rect.width));
  };
  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    event.currentTarget.setPointerCapture?.(event.pointerId);
    setAt(event.clientX);
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (event.currentTarget.hasPointerCapture?.(event.pointerId)) setAt(event.clientX);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const next = progressForKey(event.key, event.shiftKey, value);
    if (next === null) return;
    event.preventDefault();
    onChange(next);
  };

  return (
    <div
      ref={track}
      role="slider"
      tabIndex={0}
      aria-label={`${title} progress`}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={value}
      aria-valuetext={`${value}% — ${progressWord(value)}`}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onKeyDown={onKeyDown}
      className="relative h-4 cursor-pointer touch-none rounded outline-none focus-visible:[outline:1.5px_solid_var(--olvy-accent,#FF6D00)]"
    >
      <div className="absolute inset-x-0 top-1/2 h-px" style={{ background: withAlpha('#ffffff', 0.14) }} />
      <div
        data-fill
        className="absolute left-0 top-1/2 h-px"
        style={{ width: `${Math.min(100, Math.max(0, fill))}%`, background: palette.warm }}
      />
      {MILESTONES.map((mark) => {
        const look = milestoneLook(mark, value);
        return (
          <span
            key={mark}
            data-mark={look}
            aria-hidden
            className={look === 'next' ? 'goal-mark-next absolute' : 'absolute'}
            style={{
              left: `calc(${mark}% - ${MARK / 2}px)`,
              top: `calc(50% - ${MARK / 2}px)`,
              width: MARK,
              height: MARK,
              transform: 'rotate(45deg)',
              ...markStyle(look),
            }}
          />
        );
      })}
    </div>
  );
}
