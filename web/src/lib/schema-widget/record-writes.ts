// Writes of one record from a block, by its id alone: the body holds only the
// changed fields. The hook reloads the block's binding after a write; its
// failures become the sentence to show, and blocks push failure notices.
import { useState } from 'react';
import { directApi } from '../cloud/api';
import { userMessage } from '../cloud/api-error';
import type { Clock } from '../clock';
import { useNotificationStore } from '../../stores/notification-store';

export const SAVE_FAILURE = "Couldn't save that change. Try again.";
export const DELETE_FAILURE = "Couldn't delete that. Try again.";

export type RecordChanges = Readonly<Record<string, unknown>>;

/** Writes the changed fields of one record; rejects as the cloud refused. */
export const writeRecord = (recordId: string, changes: RecordChanges): Promise<unknown> =>
  directApi.dataRecords.update(recordId, changes);

export interface RecordWrites {
  readonly updating: boolean;
  /** The last write's failure sentence, cleared when the next write starts. */
  readonly error: string | null;
  updateRecord(recordId: string, changes: RecordChanges): Promise<boolean>;
  deleteRecord(recordId: string): Promise<boolean>;
}

const NO_RELOAD = () => {};

/** Record writes that reload the block's binding once the cloud took them. */
export function useRecordWrites(reload: () => void = NO_RELOAD): RecordWrites {
  const [updating, setUpdating] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const run = async (write: () => Promise<unknown>, fallback: string) => {
    setUpdating(true);
    setError(null);
    try {
      await write();
      reload();
      return true;
    } catch (failure) {
      setError(userMessage(failure, fallback));
      return false;
    } finally {
      setUpdating(false);
    }
  };
  return {
    updating,
    error,
    updateRecord: (recordId, changes) => run(() => writeRecord(recordId, changes), SAVE_FAILURE),
    deleteRecord: (recordId) => run(() => directApi.dataRecords.delete(recordId), DELETE_FAILURE),
  };
}

/** A failure notice from the system, timed now. */
export function pushFailure(id: string, summary: string, clock: Clock): void {
  useNotificationStore.getState().push({
    id,
    type: 'failure',
    agentName: 'System',
    summary,
    timestamp: new Date(clock.now()).toISOString(),
  });
}

/** A kanban notice id: the time, then six random base-36 characters so notices of one millisecond differ. */
export function kanbanNoticeId(clock: Clock, random: () => number): string {
  const tail = Array.from({ length: 6 }, () => Math.floor(random() * 36).toString(36)).join('');
  return `kanban-error-${clock.now()}-${tail}`;
}
