// The generic in-memory store behind every route without a handler of its own.
// Collections and documents are keyed by concrete path, one store per tenant.
import { randomUUID } from 'node:crypto';
import { isRecord, noContent, ok, refuse, type Reply } from './http';
import { isSecretName } from './journal';
import { concretePath, type RouteDef } from './routes';

export type StoredRecord = Record<string, unknown> & { id: string };

export class TenantStore {
  private readonly collections = new Map<string, Map<string, StoredRecord>>();
  private readonly documents = new Map<string, unknown>();

  constructor(
    seed: { collections?: Record<string, StoredRecord[]>; documents?: Record<string, unknown> } = {},
    private readonly now: () => number = Date.now,
  ) {
    for (const [path, records] of Object.entries(seed.collections ?? {})) {
      for (const record of records) this.put(path, structuredClone(record));
    }
    for (const [path, value] of Object.entries(seed.documents ?? {})) this.documents.set(path, structuredClone(value));
  }

  list(collection: string): StoredRecord[] {
    return [...(this.collections.get(collection)?.values() ?? [])];
  }

  get(collection: string, id: string): StoredRecord | undefined {
    return this.collections.get(collection)?.get(id);
  }

  put(collection: string, record: StoredRecord): StoredRecord {
    const records = this.collections.get(collection) ?? new Map<string, StoredRecord>();
    records.set(record.id, record);
    this.collections.set(collection, records);
    return record;
  }

  create(collection: string, fields: Record<string, unknown>): StoredRecord {
    const stamp = new Date(this.now()).toISOString();
    return this.put(collection, { created_at: stamp, updated_at: stamp, ...fields, id: randomUUID() });
  }

  remove(collection: string, id: string): boolean {
    return this.collections.get(collection)?.delete(id) ?? false;
  }

  clear(collection: string): void {
    this.collections.delete(collection);
  }

  document(path: string): unknown {
    return this.documents.get(path);
  }

  setDocument(path: string, value: unknown): void {
    if (value === undefined) this.documents.delete(path);
    else this.documents.set(path, value);
  }

  touch(record: StoredRecord): void {
    record.updated_at = new Date(this.now()).toISOString();
  }
}

/** A new record sent without a body is made of the query fields, secrets left out. */
function queryFields(query: URLSearchParams): Record<string, unknown> {
  const fields: Record<string, unknown> = {};
  for (const [key, value] of query) if (!isSecretName(key)) fields[key] = value;
  return fields;
}

/** The `offset` and `limit` of a list read; a missing or unreadable limit takes all. */
export function page(records: StoredRecord[], query: URLSearchParams): StoredRecord[] {
  const offset = Math.max(0, Number.parseInt(query.get('offset') ?? '0', 10) || 0);
  const limit = Number.parseInt(query.get('limit') ?? '', 10);
  return records.slice(offset, limit > 0 ? offset + limit : undefined);
}

function merge(current: unknown, patch: unknown): unknown {
  return isRecord(current) && isRecord(patch) ? { ...current, ...patch } : patch;
}

export interface GenericCall {
  readonly route: RouteDef;
  readonly params: Record<string, string>;
  readonly query: URLSearchParams;
  readonly body: unknown;
}

/** Plain list/get/create/update/delete, and documents for everything else. */
export function answerGeneric(store: TenantStore, call: GenericCall): Reply {
  const { route, params, query, body } = call;
  const path = concretePath(route.template, params);

  if (route.shape === 'collection') {
    if (route.method === 'GET') return ok(page(store.list(path), query));
    if (body !== undefined && !isRecord(body)) refuse(400, 'The request body must be a JSON object.');
    return ok(store.create(path, body === undefined ? queryFields(query) : body), 201);
  }

  if (route.shape === 'item' && route.collection) {
    const collection = concretePath(route.collection, params);
    const id = params[route.params[route.params.length - 1] ?? ''] ?? '';
    const record = store.get(collection, id);
    if (!record) refuse(404, 'No such record.');
    switch (route.method) {
      case 'GET':
        return ok(record);
      case 'DELETE':
        store.remove(collection, id);
        return noContent;
      default: {
        if (!isRecord(body)) refuse(400, 'The request body must be a JSON object.');
        const replaced = route.method === 'PUT' ? { id } : record;
        const updated = { ...replaced, ...body, id } as StoredRecord;
        store.touch(updated);
        return ok(store.put(collection, updated));
      }
    }
  }

  // Documents: settings-like paths keep what was written; actions just succeed.
  const current = store.document(path);
  switch (route.method) {
    case 'GET':
      return ok(current ?? (route.listing ? [] : {}));
    case 'PATCH':
      store.setDocument(path, merge(current, body ?? {}));
      return ok(store.document(path));
    case 'PUT':
      store.setDocument(path, body ?? {});
      return ok(store.document(path));
    case 'DELETE':
      store.setDocument(path, undefined);
      return noContent;
    case 'POST':
      if (!route.readable) return ok({ ok: true });
      if (body !== undefined && !isRecord(body)) refuse(400, 'The request body must be a JSON object.');
      store.setDocument(path, merge(current, body ?? {}));
      return ok(store.document(path));
  }
}
