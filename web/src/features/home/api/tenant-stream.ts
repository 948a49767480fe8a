// The tenant event stream: the cloud's live updates for the signed-in account.
import { api } from '../../../lib/cloud/api';
import { cloudClient } from '../../../lib/cloud/cloud-client';
import type { ManagedEventSourceHandlers } from '../../../lib/cloud/managed-event-source';

/** The stream address while a session token exists; none makes the stream wait and ask again. */
export function tenantStreamAddress(): string | null {
  return cloudClient.sessionToken() ? api.conversations.tenantStreamUrl() : null;
}

/** Opens the reconnecting stream; close it with the returned handle. */
export const openTenantStream = (handlers: ManagedEventSourceHandlers) =>
  cloudClient.createManagedEventSource(tenantStreamAddress, handlers);
