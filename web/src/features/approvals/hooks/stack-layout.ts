// Where the approval cards stand: below the voice pill, never off the bottom
// of the window, at most three at a time.
import { VOICE_PILL_HEIGHT, VOICE_PILL_TOP } from '../../../stores/voice-store';

export const MAX_VISIBLE_CARDS = 3;
export const CARD_HEIGHT_ESTIMATE = 96;
export const CARD_GAP = 8;
export const PILL_CLEARANCE = 12;
export const BOTTOM_RESERVE = 160;
export const MAX_STACK_WIDTH = 560;
export const SIDE_MARGIN = 32;

export interface StackLayout {
  readonly visible: number;
  readonly more: number;
  readonly top: number;
  readonly width: number;
}

export function stackLayout(waiting: number, windowWidth: number, windowHeight: number): StackLayout {
  const visible = Math.min(waiting, MAX_VISIBLE_CARDS);
  const height = visible > 0 ? visible * CARD_HEIGHT_ESTIMATE + (visible - 1) * CARD_GAP : 0;
  const belowPill = VOICE_PILL_TOP + VOICE_PILL_HEIGHT + PILL_CLEARANCE;
  return {
    visible,
    more: waiting - visible,
    top: Math.max(0, Math.min(belowPill, windowHeight - BOTTOM_RESERVE - height)),
    width: Math.min(MAX_STACK_WIDTH, windowWidth - SIDE_MARGIN),
  };
}
