// The organization's data sources and the records imported from them, for the
// business tenant only. A sync runs for SYNC_MS from its start, read against
// the stand-in's clock, so a test sees "syncing" and then "idle".
import { objectBody, noContent, ok, refuse, textField } from '../http';
import type { Standin } from '../state';
import { callerOf, type CallContext, type HandlerTable } from './types';

export const SYNC_MS = 4_000;

interface Source {
  readonly id: string;
  readonly label: string;
  readonly source_type: string;
  readonly credentials_masked: Record<string, string>;
  readonly created_at: string;
  syncStartedAt: number | null;
}

interface OrgRecord {
  readonly id: string;
  readonly record_type: string;
  readonly display_name: string;
  readonly external_id: string;
  readonly data: Record<string, unknown>;
}

export interface OrgBook {
  readonly sources: Source[];
  readonly records: OrgRecord[];
  nextId: number;
}

function businessBook(now: number): OrgBook {
  const created = new Date(now - 30 * 86_400_000).toISOString();
  return {
    sources: [
      {
        id: 'src-main',
        label: 'Main Portfolio',
        source_type: 'propertyware',
        credentials_masked: { api_key: '••••1234' },
        created_at: created,
        syncStartedAt: null,
      },
      {
        id: 'src-books',
        label: 'Books',
        source_type: 'quickbooks',
        credentials_masked: {},
        created_at: created,
        syncStartedAt: null,
      },
    ],
    records: [
      {
        id: 'rec-1',
        record_type: 'property',
        display_name: 'Harbour View Apartments',
        external_id: 'PW-100',
        data: { address: '1 Quay Street', units: 24, manager: { name: 'Grace', phone: '555-0100' } },
      },
      {
        id: 'rec-2',
        record_type: 'property',
        display_name: 'Elm Court',
        external_id: 'PW-101',
        data: { address: '9 Elm Court', units: 6, manager: null },
      },
      { id: 'rec-3', record_type: 'tenant', display_name: 'Ada Brook', external_id: 'PW-T-7', data: { unit: '4B' } },
      {
        id: 'rec-4',
        record_type: 'lease',
        display_name: 'Lease 4B — Ada Brook',
        external_id: 'PW-L-3',
        data: { rent: 1450, ends: '2027-06-30' },
      },
    ],
    nextId: 1,
  };
}

function bookOf(call: CallContext): OrgBook {
  const { tenant } = callerOf(call);
  const standin = call.standin;
  let book = standin.orgBooks.get(tenant.id);
  if (!book) {
    book = tenant.type === 'business' ? businessBook(standin.now()) : { sources: [], records: [], nextId: 1 };
    standin.orgBooks.set(tenant.id, book);
  }
  return book;
}

function publicSource(source: Source, standin: Standin) {
  const { syncStartedAt, ...fields } = source;
  const now = standin.now();
  const syncing = syncStartedAt !== null && now - syncStartedAt < SYNC_MS;
  return {
    ...fields,
    sync_status: syncing ? 'syncing' : 'idle',
    last_synced_at: syncStartedAt !== null && !syncing ? new Date(syncStartedAt + SYNC_MS).toISOString() : null,
  };
}

const sourceOf = (book: OrgBook, call: CallContext) =>
  book.sources.find((source) => source.id === call.params.sourceId) ?? refuse(404, 'No such data source.');

function addSource(call: CallContext) {
  const book = bookOf(call);
  const body = objectBody(call.body);
  const credentials = objectBody(body.credentials ?? {});
  const apiKey = typeof credentials.api_key === 'string' ? credentials.api_key : '';
  if (apiKey === '') refuse(400, 'An API key is required.');
  if (apiKey === 'wrong') refuse(400, 'The API key was not accepted.');
  const source: Source = {
    id: `src-${book.nextId++}`,
    label: textField(body, 'label'),
    source_type: textField(body, 'source_type'),
    credentials_masked: { api_key: `••••${apiKey.slice(-4)}` },
    created_at: call.standin.stamp(),
    syncStartedAt: null,
  };
  book.sources.push(source);
  return ok(publicSource(source, call.standin), 201);
}

function sync(call: CallContext) {
  const source = sourceOf(bookOf(call), call);
  source.syncStartedAt = call.standin.now();
  return ok({ ok: true, source_id: source.id });
}

function removeSource(call: CallContext) {
  const book = bookOf(call);
  const source = sourceOf(book, call);
  book.sources.splice(book.sources.indexOf(source), 1);
  return noContent;
}

function recordTypes(call: CallContext) {
  const counts = new Map<string, number>();
  for (const record of bookOf(call).records) counts.set(record.record_type, (counts.get(record.record_type) ?? 0) + 1);
  return ok({ types: [...counts].map(([type, count]) => ({ type, count })) });
}

function records(call: CallContext) {
  const type = call.query.get('record_type');
  const search = (call.query.get('search') ?? '').toLowerCase();
  const limit = Math.max(0, Number.parseInt(call.query.get('limit') ?? '100', 10) || 0);
  const found = bookOf(call).records.filter(
    (record) => (!type || record.record_type === type) && record.display_name.toLowerCase().includes(search),
  );
  return ok({ records: found.slice(0, limit) });
}

export const orgDataHandlers: HandlerTable = {
  'orgData.sources': {
    handle: (call) => ok({ sources: bookOf(call).sources.map((source) => publicSource(source, call.standin)) }),
  },
  'orgData.addSource': { handle: addSource },
  'orgData.sync': { handle: sync },
  'orgData.removeSource': { handle: removeSource },
  'orgData.recordTypes': { handle: recordTypes },
  'orgData.records': { handle: records },
};
