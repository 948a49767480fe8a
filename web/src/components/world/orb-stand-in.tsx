// The orb without 3D: a breathing radial glow in the agent's colour. The
// breath is the spring sampled once into CSS keyframes on transform and
// opacity, so the compositor runs it: no script, restyle or repaint a frame.
import { useRef } from 'react';
import { useMediaQuery, REDUCED_MOTION } from '../../lib/page/media-query';
import { useSeen } from '../../lib/page/on-screen';
import {
  breathCycle,
  breathKeyframes,
  STAND_IN_SIZE,
  STAND_IN_STILL,
  standInBackground,
  standInPose,
  standInShadow,
  type StandInPose,
} from './orb-rules';

export interface OrbStandInProps {
  /** "#" and six hex digits; anything else glows in the accent. */
  readonly color: string;
  /** Pixels. */
  readonly size?: number;
  readonly breathe?: boolean;
}

export const BREATH_ANIMATION = 'olvy-orb-breath';

const cycle = breathCycle();
const keyframes = breathKeyframes(BREATH_ANIMATION, cycle);

const poseStyle = ({ scale, opacity }: StandInPose) => ({ transform: `scale(${scale})`, opacity });

export function OrbStandIn({ color, size = STAND_IN_SIZE, breathe = true }: OrbStandInProps) {
  const element = useRef<HTMLDivElement>(null);
  const reduced = useMediaQuery(REDUCED_MOTION, false);
  const seen = useSeen(element);
  const breathing = breathe && !reduced;

  return (
    <>
      {/* One sheet for every stand-in: React keeps a single copy by its href. */}
      {breathing && (
        <style href={BREATH_ANIMATION} precedence="default">
          {keyframes}
        </style>
      )}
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
          ...poseStyle(breathing ? standInPose(0) : STAND_IN_STILL),
          ...(breathing && {
            animationName: BREATH_ANIMATION,
            animationDuration: `${cycle.seconds.toFixed(3)}s`,
            animationTimingFunction: 'linear',
            animationIterationCount: 'infinite',
            // Nobody sees it covered, scrolled away or in a hidden window.
            animationPlayState: seen ? 'running' : 'paused',
          }),
        }}
      />
    </>
  );
}
