// The undo history: the documents before each change, the newest last.
import type { CanvasDoc } from './model';

export const HISTORY_LIMIT = 30;

/** The history with one more document; the oldest goes beyond the limit. */
export const pushHistory = (history: readonly CanvasDoc[], doc: CanvasDoc): readonly CanvasDoc[] =>
  [...history, doc].slice(-HISTORY_LIMIT);

/** The document to go back to and the history without it; nothing when the history is empty. */
export function undoHistory(history: readonly CanvasDoc[]): { doc: CanvasDoc; history: readonly CanvasDoc[] } | null {
  const doc = history.at(-1);
  return doc === undefined ? null : { doc, history: history.slice(0, -1) };
}
