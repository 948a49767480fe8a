// A team member's update is stored like any record and announced on the
// tenant stream, as the cloud does, so every open window recolours and
// renames the member without asking again.
import { objectBody, ok, refuse } from '../http';
import { streamKey } from '../state';
import { callerOf, type CallContext, type HandlerTable } from './types';

function updateHelper(call: CallContext) {
  const { tenant } = callerOf(call);
  const store = call.standin.store(tenant.id);
  const id = call.params.helperId ?? '';
  const current = store.get('/helpers', id) ?? refuse(404, 'No such record.');
  const body = objectBody(call.body);
  const oldName = current.name;
  const updated = store.put('/helpers', { ...current, ...body, id });
  store.touch(updated);
  call.standin.hub.publish(streamKey(tenant.id, 'tenant'), 'companion_updated', {
    companion_id: id,
    id,
    name: updated.name,
    ...(body.name !== undefined && body.name !== oldName ? { old_name: oldName } : {}),
    color: updated.color ?? null,
    is_orchestrator: updated.is_orchestrator === true,
    agent_type: updated.agent_type,
    role: updated.role,
    persona_changed: Object.prototype.hasOwnProperty.call(body, 'persona'),
  });
  return ok(updated);
}

export const helperHandlers: HandlerTable = {
  'helpers.update': { handle: updateHelper },
};
