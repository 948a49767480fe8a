// The sidebar's failure notices: its own sentence, or the cloud's `detail`
// when the failed call's answer carried one.
import { ApiError } from '../../../lib/cloud/api-error';
import { systemClock, type Clock } from '../../../lib/clock';
import { useNotificationStore } from '../../../stores/notification-store';

export const MOVE_ITEM_FAILED = "Couldn't move that item. It's still where it was — try again.";
export const MOVE_FILE_FAILED = "Couldn't move that file. It's still where it was — try again.";
export const UNFILE_FILE_FAILED = "Couldn't move that file. It's still in its folder — try again.";
export const ORDER_FAILED = "Couldn't save the new order. It may reset next time — try again.";
export const MOVE_FOLDER_FAILED = "Couldn't move folder.";
export const REORDER_FOLDER_FAILED = "Couldn't reorder folder.";
export const RENAME_FOLDER_FAILED = "Couldn't rename folder.";

/** The cloud's own reason, when its answer gave one (and, with `only`, only for that status). */
export function failureText(text: string, error: unknown, only?: number): string {
  if (!(error instanceof ApiError) || error.detail === null) return text;
  return only === undefined || error.status === only ? error.detail : text;
}

let sequence = 0;

export function notifyFailure(text: string, error?: unknown, options: { only?: number; clock?: Clock } = {}): void {
  const at = (options.clock ?? systemClock).now();
  useNotificationStore.getState().push({
    id: `knowledge-${at}-${++sequence}`,
    type: 'failure',
    agentName: 'Knowledge',
    summary: failureText(text, error, options.only),
    timestamp: new Date(at).toISOString(),
  });
}
