// The workspace's connected integrations a companion may be scoped to.
import { useQuery } from '@tanstack/react-query';
import { integrationsListQuery, type Connection } from '../../../lib/cloud/integrations';

export interface ConnectedToolkit {
  /** Lower-cased, as stored in a companion's `enabled` list. */
  readonly toolkit: string;
  readonly label: string;
}

export const connectedToolkits = (connections: readonly Connection[]): ConnectedToolkit[] =>
  connections.flatMap((row) => {
    const toolkit = row.composio_toolkit;
    if (row.status !== 'connected' || toolkit === '') return [];
    return [{ toolkit: toolkit.toLowerCase(), label: row.provider || toolkit }];
  });

export const useConnectedToolkits = (enabled: boolean) =>
  useQuery({ ...integrationsListQuery(), enabled, staleTime: 60_000, select: connectedToolkits });
