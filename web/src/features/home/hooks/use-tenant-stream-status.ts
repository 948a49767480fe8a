import { useEffect, useState } from 'react';
import { api } from '../../../lib/cloud/api';
import { cloudClient } from '../../../lib/cloud/cloud-client';

export type StreamStatus = 'connecting' | 'open' | 'reconnecting';

export const streamStatusText: Readonly<Record<StreamStatus, string>> = {
  connecting: 'Connecting…',
  open: 'Connected',
  reconnecting: 'Reconnecting…',
};

/** The stream address while a session token exists; none makes the stream wait and ask again. */
export function tenantStreamAddress(): string | null {
  return cloudClient.sessionToken() ? api.conversations.tenantStreamUrl() : null;
}

/** Keeps the tenant event stream open while mounted and says how it is doing. */
export function useTenantStreamStatus(): StreamStatus {
  const [status, setStatus] = useState<StreamStatus>('connecting');
  useEffect(() => {
    const stream = cloudClient.createManagedEventSource(tenantStreamAddress, {
      onOpen: () => setStatus('open'),
      onError: () => setStatus('reconnecting'),
    });
    return () => stream.close();
  }, []);
  return status;
}
