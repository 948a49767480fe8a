// The orb without 3D: a breathing radial glow in the agent's colour. The
// breathing runs on animation frames that write the element's style, never
// through React.
import { useEffect, useRef } from 'react';
import { prefersReducedMotion } from '../../lib/page/media-query';
import {
  STAND_IN_SIZE,
  STAND_IN_STILL,
  standInBackground,
  standInPose,
  standInShadow,
  startBreath,
  stepBreath,
  type StandInPose,
} from './orb-rules';

export interface OrbStandInProps {
  /** "#" and six hex digits; anything else glows in the accent. */
  readonly color: string;
  /** Pixels. */
  readonly size?: number;
  readonly breathe?: boolean;
}

const poseStyle = ({ scale, opacity }: StandInPose) => ({ transform: `scale(${scale})`, opacity: String(opacity) });

// A frame after a hidden window would otherwise jump the spring.
const MAX_FRAME_SECONDS = 0.1;

const breathes = (breathe: boolean) =>
  breathe && !prefersReducedMotion() && typeof requestAnimationFrame === 'function';

export function OrbStandIn({ color, size = STAND_IN_SIZE, breathe = true }: OrbStandInProps) {
  const element = useRef<HTMLDivElement>(null);
  // Still from the first paint when it will not breathe.
  const firstPose = breathes(breathe) ? standInPose(0) : STAND_IN_STILL;

  useEffect(() => {
    const node = element.current;
    if (!node) return;
    if (!breathes(breathe)) {
      Object.assign(node.style, poseStyle(STAND_IN_STILL));
      return;
    }
    const breath = startBreath();
    Object.assign(node.style, poseStyle(standInPose(0)));
    let last: number | null = null;
    let frame = 0;
    const draw = (now: number) => {
      const dt = last === null ? 0 : Math.min(MAX_FRAME_SECONDS, Math.max(0, (now - last) / 1000));
      last = now;
      Object.assign(node.style, poseStyle(stepBreath(breath, dt)));
      frame = requestAnimationFrame(draw);
    };
    frame = requestAnimationFrame(draw);
    return () => cancelAnimationFrame(frame);
  }, [breathe]);

  return (
    <div
      ref={element}
      aria-hidden="true"
      data-orb-stand-in
      style={{
        width: size,
        height: size,
        borderRadius: '50%',
        pointerEvents: 'none',
        backgroundImage: standInBackground(color),
        boxShadow: standInShadow(color, size),
        ...poseStyle(firstPose),
      }}
    />
  );
}
