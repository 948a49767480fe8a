// How much of the window's right side the docked conversation covers, so
// centred world content keeps clear of it. Written by the conversation drawer.
import { create } from 'zustand';

interface StageAreaState {
  /** Pixels on the right that centred content keeps clear of. */
  rightInset: number;
  /** Pixels on the right fully covered. */
  rightFull: number;
  setRightInset(px: number): void;
  setRightFull(px: number): void;
}

export const initialStageArea = { rightInset: 0, rightFull: 0 } as const;

const pixels = (px: number) => (Number.isFinite(px) ? Math.max(0, Math.round(px)) : 0);

export const useStageAreaStore = create<StageAreaState>()((set, get) => ({
  ...initialStageArea,
  setRightInset(px) {
    const rightInset = pixels(px);
    if (rightInset !== get().rightInset) set({ rightInset });
  },
  setRightFull(px) {
    const rightFull = pixels(px);
    if (rightFull !== get().rightFull) set({ rightFull });
  },
}));

export const selectRightInset = (state: StageAreaState) => state.rightInset;
export const selectRightFull = (state: StageAreaState) => state.rightFull;
