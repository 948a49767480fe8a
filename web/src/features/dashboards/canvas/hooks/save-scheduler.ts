// One pending save per board: a change replaces the save still waiting, and
// the last document is saved once the changes pause.
import type { Clock, TimerHandle } from '../../../../lib/clock';
import type { CanvasDoc } from './model';

export const SAVE_DELAY_MS = 500;

export type SaveBoard = (id: string, doc: CanvasDoc) => void;

export function createSaveScheduler(clock: Clock, save: SaveBoard) {
  const pending = new Map<string, TimerHandle>();
  return {
    schedule(id: string, doc: CanvasDoc): void {
      const before = pending.get(id);
      if (before !== undefined) clock.clearTimeout(before);
      pending.set(
        id,
        clock.setTimeout(() => {
          pending.delete(id);
          save(id, doc);
        }, SAVE_DELAY_MS),
      );
    },
  };
}
