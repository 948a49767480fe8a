import { useEffect, useState } from 'react';
import { openTenantStream } from '../api/tenant-stream';

export type StreamStatus = 'connecting' | 'open' | 'reconnecting';

export const streamStatusText: Readonly<Record<StreamStatus, string>> = {
  connecting: 'Connecting…',
  open: 'Connected',
  reconnecting: 'Reconnecting…',
};

/** Keeps the tenant event stream open while mounted and says how it is doing. */
export function useTenantStreamStatus(): StreamStatus {
  const [status, setStatus] = useState<StreamStatus>('connecting');
  useEffect(() => {
    const stream = openTenantStream({
      onOpen: () => setStatus('open'),
      onError: () => setStatus('reconnecting'),
    });
    return () => stream.close();
  }, []);
  return status;
}
