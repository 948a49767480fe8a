// The organization's data sources and imported records, read and changed under /org-data.
import { keepPreviousData, queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { directApi } from '../../../lib/cloud/api';
import { orgDataKeys } from './keys';

export interface DataSource {
  readonly id: string;
  readonly label: string;
  readonly source_type: string;
  readonly sync_status?: string;
  readonly sync_error?: string | null;
  readonly last_synced_at?: string | null;
  /** Credential name → masked value. */
  readonly credentials_masked?: Readonly<Record<string, unknown>> | null;
}

export interface RecordType {
  readonly type: string;
  readonly count: number;
}

export interface OrgRecord {
  readonly id: string;
  readonly record_type: string;
  readonly display_name?: string | null;
  readonly external_id?: string | null;
  readonly data?: Record<string, unknown> | null;
}

const listOf = <T>(answer: unknown, field: string): T[] => {
  const items = (answer as Record<string, unknown> | null)?.[field];
  return Array.isArray(items) ? (items as T[]) : [];
};

export const sourcesQuery = () =>
  queryOptions({
    queryKey: orgDataKeys.sources,
    queryFn: async () => listOf<DataSource>(await directApi.orgData.sources(), 'sources'),
    staleTime: 5_000,
  });

export const typesQuery = () =>
  queryOptions({
    queryKey: orgDataKeys.types,
    queryFn: async () => listOf<RecordType>(await directApi.orgData.recordTypes(), 'types'),
  });

export const useDataSources = () => useQuery(sourcesQuery());
export const useRecordTypes = () => useQuery(typesQuery());

/** Records of one type (none: all) and search; each pair is its own entry, so a late answer never replaces a newer list. */
export const useOrgRecords = (recordType: string | null, search: string, enabled: boolean) =>
  useQuery({
    queryKey: [...orgDataKeys.records, recordType, search],
    queryFn: async () => listOf<OrgRecord>(await directApi.orgData.records({ recordType, search }), 'records'),
    enabled,
    placeholderData: keepPreviousData,
  });

export function useRefreshOrgData() {
  const client = useQueryClient();
  return () =>
    Promise.all(
      [orgDataKeys.sources, orgDataKeys.types, orgDataKeys.records].map((queryKey) =>
        client.invalidateQueries({ queryKey }),
      ),
    );
}

export interface NewSource {
  readonly source_type: string;
  readonly label: string;
  readonly credentials: { readonly api_key: string; readonly password: string };
}

/** A refused add is shown in the form itself, which keeps what was typed. */
export const useAddSource = () =>
  useMutation({ mutationFn: (source: NewSource) => directApi.orgData.addSource({ ...source }), onError: () => {} });

export const useSyncSource = () =>
  useMutation({ mutationFn: (id: string) => directApi.orgData.sync(id), meta: { action: 'start that sync' } });
