// The records a block's data binding names: one record of system figures, or
// a page of a data collection. Each block loads its own binding; a changed
// binding drops the answer of the load it replaced.
import { useId } from 'react';
import { useQuery } from '@tanstack/react-query';
import { directApi, type RecordQuery } from '../cloud/api';
import { userMessage } from '../cloud/api-error';
import { systemClock, type Clock } from '../clock';
import type { DataBinding, DataRecord } from './schema';

export const DEFAULT_RECORD_LIMIT = 50;
export const SYSTEM_FAILURE = "Couldn't load system metrics.";
export const COLLECTION_FAILURE = "Couldn't load this data.";

export type BindingRequest =
  | { readonly kind: 'system'; readonly id: string }
  | { readonly kind: 'collection'; readonly id: string; readonly query: RecordQuery };

const withoutPrefix = (id: string, prefix: string) => (id.startsWith(prefix) ? id.slice(prefix.length) : id);

/** What a binding asks the cloud, or none for an unknown source or no binding. */
export function bindingRequest(binding: DataBinding | undefined): BindingRequest | null {
  if (!binding || typeof binding.sourceId !== 'string') return null;
  if (binding.sourceType === 'system') {
    const id = withoutPrefix(binding.sourceId, 'system:');
    return id === '' ? null : { kind: 'system', id };
  }
  if (binding.sourceType !== 'collection') return null;
  const id = withoutPrefix(binding.sourceId, 'collection:');
  if (id === '') return null;
  const limit =
    typeof binding.limit === 'number' && Number.isInteger(binding.limit) && binding.limit > 0
      ? binding.limit
      : DEFAULT_RECORD_LIMIT;
  const sortField = binding.sort?.field;
  const sort =
    typeof sortField === 'string' && sortField !== ''
      ? { field: sortField, dir: typeof binding.sort?.dir === 'string' ? binding.sort.dir : 'asc' }
      : undefined;
  const first = binding.filter ? Object.entries(binding.filter)[0] : undefined;
  const filter = first ? { field: first[0], value: String(first[1]) } : undefined;
  return { kind: 'collection', id, query: { limit, ...(sort ? { sort } : {}), ...(filter ? { filter } : {}) } };
}

export interface LoadedRecords {
  readonly records: DataRecord[];
  readonly total: number;
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

function recordOf(value: unknown): DataRecord | null {
  if (!isObject(value)) return null;
  const text = (field: unknown) => (typeof field === 'string' ? field : '');
  return {
    id: typeof value.id === 'string' || typeof value.id === 'number' ? String(value.id) : '',
    collection_id: text(value.collection_id),
    external_id: typeof value.external_id === 'string' ? value.external_id : null,
    data: isObject(value.data) ? value.data : {},
    position: typeof value.position === 'number' ? value.position : 0,
    created_at: text(value.created_at),
    updated_at: text(value.updated_at),
  };
}

/** Loads what a request names; a failure rejects with the sentence to show. */
export async function loadBinding(request: BindingRequest, clock: Clock = systemClock): Promise<LoadedRecords> {
  if (request.kind === 'system') {
    try {
      const answer = await directApi.dataCatalog.getSystem<{ metrics?: unknown } | null>(request.id);
      const now = new Date(clock.now()).toISOString();
      const data = isObject(answer?.metrics) ? answer.metrics : {};
      const record = { id: request.id, collection_id: '', external_id: null, data, position: 0 };
      return { records: [{ ...record, created_at: now, updated_at: now }], total: 1 };
    } catch (error) {
      throw new Error(userMessage(error, SYSTEM_FAILURE));
    }
  }
  try {
    const answer = await directApi.dataCollections.listRecords<{ records?: unknown; total?: unknown } | null>(
      request.id,
      request.query,
    );
    const records = Array.isArray(answer?.records)
      ? answer.records.map(recordOf).filter((record) => record !== null)
      : [];
    return { records, total: typeof answer?.total === 'number' ? answer.total : records.length };
  } catch (error) {
    throw new Error(userMessage(error, COLLECTION_FAILURE));
  }
}

export interface BindingResult extends LoadedRecords {
  readonly loading: boolean;
  readonly error: string | null;
  readonly refetch: () => void;
}

const NO_RECORDS: DataRecord[] = [];

/** The records of a block's binding; reloads when the source, limit, sort or filter change, or on `refetch`. */
export function useDataBinding(binding: DataBinding | undefined, clock: Clock = systemClock): BindingResult {
  // Each block owns its load, even beside another block with the same binding.
  const owner = useId();
  const request = bindingRequest(binding);
  const query = useQuery({
    queryKey: ['schema-binding', owner, JSON.stringify(request), JSON.stringify(binding?.filter ?? null)],
    queryFn: () => loadBinding(request!, clock),
    enabled: request !== null,
    retry: false,
    staleTime: Infinity,
  });
  return {
    records: query.data?.records ?? NO_RECORDS,
    total: query.data?.total ?? 0,
    loading: request !== null && query.isPending,
    error: query.isError ? query.error.message : null,
    refetch: () => void query.refetch(),
  };
}
