// The workspace's connected integrations a companion may be scoped to. The
// "integrations" cache is shared with other views that keep the raw answer.
import { useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';

export interface ConnectedToolkit {
  /** Lower-cased, as stored in a companion's `enabled` list. */
  readonly toolkit: string;
  readonly label: string;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

export function connectedToolkits(answer: unknown): ConnectedToolkit[] {
  const rows = isRecord(answer) ? answer.integrations : answer;
  if (!Array.isArray(rows)) return [];
  return rows.filter(isRecord).flatMap((row) => {
    const toolkit = row.composio_toolkit;
    if (row.status !== 'connected' || typeof toolkit !== 'string' || toolkit === '') return [];
    const label = typeof row.provider === 'string' && row.provider !== '' ? row.provider : toolkit;
    return [{ toolkit: toolkit.toLowerCase(), label }];
  });
}

export const useConnectedToolkits = (enabled: boolean) =>
  useQuery({
    enabled,
    queryKey: ['integrations'],
    queryFn: () => api.integrations.list<unknown>(),
    staleTime: 60_000,
    select: connectedToolkits,
  });
