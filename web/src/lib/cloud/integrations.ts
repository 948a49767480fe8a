// The workspace's integration connections and the toolkit catalogue, read once
// and kept in one shape under their cache keys, whichever view asks first.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from './api';

export interface Connection {
  readonly id: string;
  /** The toolkit id; empty when the cloud gave none. */
  readonly composio_toolkit: string;
  readonly provider: string;
  readonly status: string;
  readonly connected_at: string | null;
}

export interface CatalogueToolkit {
  readonly id: string;
  readonly name: string;
  readonly logo: string | null;
  readonly description: string | null;
  readonly categories: readonly string[];
  readonly auth_schemes: readonly unknown[];
}

export const integrationKeys = {
  list: ['integrations'] as const,
  catalogue: ['integrations-catalog'] as const,
};

export const LIST_FRESH_MS = 30_000;
export const CATALOGUE_FRESH_MS = 60 * 60_000;

type Row = Readonly<Record<string, unknown>>;
const isRow = (value: unknown): value is Row => typeof value === 'object' && value !== null && !Array.isArray(value);
const text = (value: unknown): string => (typeof value === 'string' ? value : '');
const textOrNull = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

/** The rows of an answer that is a list, or an object holding one under `field`. */
const rowsOf = (answer: unknown, field: string): Row[] => {
  const list = isRow(answer) ? answer[field] : answer;
  return Array.isArray(list) ? list.filter(isRow) : [];
};

/** The connections of an `integrations.list` answer. */
export const connectionsOf = (answer: unknown): Connection[] =>
  rowsOf(answer, 'integrations').map((row) => ({
    id: text(row.id),
    composio_toolkit: text(row.composio_toolkit),
    provider: text(row.provider),
    status: text(row.status),
    connected_at: textOrNull(row.connected_at),
  }));

/** The toolkits of an `integrations.catalog` answer; entries without an id are left out. */
export const toolkitsOf = (answer: unknown): CatalogueToolkit[] =>
  rowsOf(answer, 'toolkits').flatMap((row) => {
    const id = text(row.id);
    if (id === '') return [];
    return [
      {
        id,
        name: text(row.name) || id,
        logo: textOrNull(row.logo),
        description: textOrNull(row.description),
        categories: Array.isArray(row.categories)
          ? row.categories.filter((tag): tag is string => typeof tag === 'string')
          : [],
        auth_schemes: Array.isArray(row.auth_schemes) ? row.auth_schemes : [],
      },
    ];
  });

/** The toolkit ids with a usable connection. */
export const connectedToolkitIds = (connections: readonly Connection[]): Set<string> =>
  new Set(
    connections
      .filter((row) => row.status === 'connected' && row.composio_toolkit !== '')
      .map((row) => row.composio_toolkit),
  );

export const fetchConnections = async (): Promise<Connection[]> =>
  connectionsOf(await api.integrations.list<unknown>());

export const integrationsListQuery = () =>
  queryOptions({ queryKey: integrationKeys.list, queryFn: fetchConnections, staleTime: LIST_FRESH_MS });

export const integrationsCatalogueQuery = () =>
  queryOptions({
    queryKey: integrationKeys.catalogue,
    queryFn: async () => toolkitsOf(await api.integrations.catalog<unknown>()),
    staleTime: CATALOGUE_FRESH_MS,
    retry: 2,
  });

interface ReadOptions {
  readonly enabled?: boolean;
  readonly staleTime?: number;
  readonly refetchInterval?: number;
}

export const useConnections = (options: ReadOptions = {}) => useQuery({ ...integrationsListQuery(), ...options });

export const useIntegrationCatalogue = (options: ReadOptions = {}) =>
  useQuery({ ...integrationsCatalogueQuery(), ...options });
