// The world without 3D: the focused member's orb as a 2D glow, centred in
// the part of the window the docked chat leaves free and raised a little.
import { OrbStandIn } from '../../../components/world/orb-stand-in';
import { selectRightInset, useStageAreaStore } from '../../../stores/stage-area-store';
import { useFocusedAccent } from '../hooks/focused-orb';

export const WORLD_STAND_IN_SIZE = 180;

export function WorldStandIn() {
  const rightInset = useStageAreaStore(selectRightInset);
  const accent = useFocusedAccent();
  return (
    <div
      data-world-stand-in
      className="absolute flex items-center justify-center"
      style={{ top: 0, bottom: 0, left: 0, right: rightInset, pointerEvents: 'none', transform: 'translateY(-6vh)' }}
    >
      <OrbStandIn color={accent} size={WORLD_STAND_IN_SIZE} />
    </div>
  );
}
