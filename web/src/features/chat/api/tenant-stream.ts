// The cloud side of the window's tenant-stream connection. The address holds
// the session token (an event source cannot send headers), so it is handed to
// the event source only, never logged or shown.
import { api } from '../../../lib/cloud/api';
import { cloudClient } from '../../../lib/cloud/cloud-client';
import type { EventSourceLike } from '../../../lib/cloud/managed-event-source';

export const tenantStreamAddress = (): string => api.conversations.tenantStreamUrl();

export const openEventSource = (address: string): EventSourceLike => new EventSource(address);

export const streamSession = {
  jwtIsStale: () => cloudClient.jwtIsStale(),
  tryRefreshToken: () => cloudClient.tryRefreshToken(),
  endSession: () => cloudClient.endSession(),
};
