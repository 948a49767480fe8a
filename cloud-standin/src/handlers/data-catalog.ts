// Data a schema widget binds to: named sets of system figures and collections
// of records. The "tasks" set is counted from the tenant's tasks; the others,
// and every collection, are what the control interface set; a record of any
// collection is changed or removed by its id alone.
import { isRecord, noContent, ok, refuse } from '../http';
import type { Standin } from '../state';
import { limitOf, taskFigures } from './tasks';
import { callerOf, type CallContext, type HandlerTable } from './types';

export interface DataRecord {
  readonly id: string;
  readonly collection_id: string;
  readonly external_id: string | null;
  readonly data: Record<string, unknown>;
  readonly position?: number;
  readonly created_at: string;
  readonly updated_at: string;
}

/** A tenant's figure sets by id, and its collections' records by collection id. */
export interface DataBook {
  readonly systems: Map<string, Record<string, unknown>>;
  readonly collections: Map<string, DataRecord[]>;
}

export function dataBook(standin: Standin, tenantId: string): DataBook {
  let book = standin.dataBooks.get(tenantId);
  if (!book) {
    book = { systems: new Map(), collections: new Map() };
    standin.dataBooks.set(tenantId, book);
  }
  return book;
}

function getSystem(call: CallContext) {
  const { tenant } = callerOf(call);
  const id = call.params.systemId ?? '';
  if (id === 'tasks') return ok({ metrics: taskFigures(call.standin.store(tenant.id)) });
  const metrics = dataBook(call.standin, tenant.id).systems.get(id);
  return metrics ? ok({ metrics }) : refuse(404, 'No such data source.');
}

/** Numbers compare as numbers, everything else as text; missing values sort first. */
function compareValues(a: unknown, b: unknown): number {
  if (a === b) return 0;
  if (a === undefined || a === null) return -1;
  if (b === undefined || b === null) return 1;
  if (typeof a === 'number' && typeof b === 'number') return a - b;
  return String(a).localeCompare(String(b));
}

function listRecords(call: CallContext) {
  const { tenant } = callerOf(call);
  const records = dataBook(call.standin, tenant.id).collections.get(call.params.collectionId ?? '');
  if (!records) refuse(404, 'No such collection.');
  const limit = limitOf(call.query, 50) ?? 50;
  const field = call.query.get('filter_field');
  const value = call.query.get('filter_value');
  let chosen = field === null ? [...records] : records.filter((record) => String(record.data[field]) === value);
  const sort = call.query.get('sort');
  if (sort !== null) {
    const dir = call.query.get('sort_dir') === 'desc' ? -1 : 1;
    chosen = chosen.sort((a, b) => dir * compareValues(a.data[sort], b.data[sort]));
  }
  return ok({ records: chosen.slice(0, limit), total: chosen.length });
}

/** The control body's records, checked and completed as the cloud stores them. */
export function collectionRecords(collectionId: string, given: unknown, stamp: string): DataRecord[] {
  if (!Array.isArray(given)) refuse(400, 'Give the records as a list.');
  const seen = new Set<string>();
  return given.map((item: unknown) => {
    if (!isRecord(item) || typeof item.id !== 'string' || item.id === '' || !isRecord(item.data)) {
      refuse(400, 'Each record is {id, data, position?} with a text id and an object of data.');
    }
    if (seen.has(item.id)) refuse(400, `The record id ${item.id} is given twice.`);
    seen.add(item.id);
    if (item.position !== undefined && typeof item.position !== 'number') refuse(400, 'A position is a number.');
    return {
      id: item.id,
      collection_id: collectionId,
      external_id: null,
      data: item.data,
      ...(item.position === undefined ? {} : { position: item.position }),
      created_at: stamp,
      updated_at: stamp,
    };
  });
}

/** The record with that id in whichever of the tenant's collections holds it. */
function heldRecord(call: CallContext): { records: DataRecord[]; index: number } {
  const { tenant } = callerOf(call);
  const id = call.params.recordId ?? '';
  for (const records of dataBook(call.standin, tenant.id).collections.values()) {
    const index = records.findIndex((record) => record.id === id);
    if (index >= 0) return { records, index };
  }
  return refuse(404, 'No such record.');
}

/** Merges the body's `data` into the record's own and answers the record. */
function updateRecord(call: CallContext) {
  if (!isRecord(call.body) || !isRecord(call.body.data))
    refuse(400, 'Give the changed fields as an object under data.');
  const { records, index } = heldRecord(call);
  const record = records[index]!;
  const updated = { ...record, data: { ...record.data, ...call.body.data }, updated_at: call.standin.stamp() };
  records[index] = updated;
  return ok(updated);
}

function deleteRecord(call: CallContext) {
  const { records, index } = heldRecord(call);
  records.splice(index, 1);
  return noContent;
}

export const dataCatalogHandlers: HandlerTable = {
  'dataCatalog.getSystem': { handle: getSystem },
  'dataCollections.listRecords': { handle: listRecords },
  'dataRecords.update': { handle: updateRecord },
  'dataRecords.delete': { handle: deleteRecord },
};
