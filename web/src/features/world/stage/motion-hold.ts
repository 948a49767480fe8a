// A whole-system check's hold on the world (e2e/README.md): while the stage
// carries `data-hold-motion`, the scene's clock stands still, so an orb's point
// read from the page is still where the orb is when the check's click lands,
// even at a frame a second.
export const HOLD_ATTRIBUTE = 'data-hold-motion';

/** The frame's step: `delta`, or none while `stage` is held; the first still frame answers the hold with "held". */
export function stepUnlessHeld(stage: Element | null, delta: number): number {
  const hold = stage?.getAttribute(HOLD_ATTRIBUTE);
  if (hold === null || hold === undefined) return delta;
  if (hold !== 'held') stage?.setAttribute(HOLD_ATTRIBUTE, 'held');
  return 0;
}
