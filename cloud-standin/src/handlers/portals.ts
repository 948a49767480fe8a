// The personal tenant's connected world keeps an audit of what happened through
// it, dated from now so the interface groups it as recent. Other portals have none.
import { ok, refuse } from '../http';
import { callerOf, type CallContext, type HandlerTable } from './types';

export const SYNCED_PORTAL_ID = 'f5a6b7c8-d9e0-4f1a-8b2c-3d4e5f6a7b01';

const HOUR = 3_600_000;
const DAY = 24 * HOUR;

function audit(call: CallContext) {
  const { tenant } = callerOf(call);
  const id = call.params.portalId ?? '';
  if (!call.standin.store(tenant.id).get('/portals', id)) refuse(404, 'No such portal.');
  if (id !== SYNCED_PORTAL_ID) return ok([]);
  const at = (ago: number) => new Date(call.standin.now() - ago).toISOString();
  return ok([
    {
      id: 'audit-1',
      actor_user_id: 'partner-harbour',
      actor_user_name: 'Harbour Partner',
      event_type: 'file_viewed',
      target_resource: 'Harbour recipes',
      timestamp: at(2 * HOUR),
    },
    {
      id: 'audit-2',
      actor_user_id: 'partner-harbour',
      actor_user_name: 'Harbour Partner',
      event_type: 'portal_synced',
      timestamp: at(3 * DAY),
    },
  ]);
}

export const portalHandlers: HandlerTable = {
  'portals.getAudit': { handle: audit },
};
