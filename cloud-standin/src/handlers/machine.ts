// The local-action protocol and the machine-access switches.
import { randomBytes, randomUUID } from 'node:crypto';
import { isRecord, objectBody, ok, refuse, textField } from '../http';
import { streamKey, type LocalAction, type Standin, type Tenant } from '../state';
import { callerOf, type CallContext, type HandlerTable } from './types';

function register(call: CallContext) {
  const { tenant } = callerOf(call);
  const fields = objectBody(call.body);
  const device = {
    device_id: textField(fields, 'device_id'),
    name: textField(fields, 'name'),
    platform: textField(fields, 'platform'),
    registered_at: call.standin.stamp(),
  };
  const devices = call.standin.devices.get(tenant.id) ?? new Map();
  devices.delete(device.device_id); // re-insert, so the newest registration comes last
  devices.set(device.device_id, device);
  call.standin.devices.set(tenant.id, devices);
  return ok({ ok: true });
}

function actionOf(standin: Standin, tenant: Tenant, find: (a: LocalAction) => boolean): LocalAction {
  const action = [...standin.localActions.values()].find((a) => a.tenant_id === tenant.id && find(a));
  return action ?? refuse(404, 'No such local action.');
}

function claim(call: CallContext) {
  const { tenant } = callerOf(call);
  const handle = textField(objectBody(call.body), 'handle');
  const action = actionOf(call.standin, tenant, (a) => a.handle === handle);
  if (action.status !== 'pending') refuse(409, 'This local action was already claimed.');
  action.status = 'claimed';
  action.claimed_at = call.standin.stamp();
  return ok({
    verb: action.verb,
    args: action.args,
    ...(action.helper_name ? { helper_name: action.helper_name } : {}),
  });
}

function result(call: CallContext) {
  const { tenant } = callerOf(call);
  const fields = objectBody(call.body);
  const requestId = textField(fields, 'request_id');
  if (!('result' in fields) || !('error' in fields)) refuse(400, 'The fields result and error are required.');
  if (fields.error !== null && typeof fields.error !== 'string') refuse(400, 'The field error must be text or null.');
  const action = actionOf(call.standin, tenant, (a) => a.request_id === requestId);
  if (action.status === 'pending') refuse(409, 'This local action was not claimed.');
  if (action.status === 'done') refuse(409, 'This local action already has a result.');
  action.status = 'done';
  action.completed_at = call.standin.stamp();
  action.result = fields.result;
  action.error = fields.error as string | null;
  return ok({ ok: true });
}

/** Creates a local action for a device and announces it on the tenant stream (control interface). */
export function issueLocalAction(
  standin: Standin,
  tenant: Tenant,
  order: { verb: string; args?: unknown; helper_name?: unknown; device_id?: unknown },
) {
  const devices = [...(standin.devices.get(tenant.id)?.values() ?? [])];
  const deviceId = typeof order.device_id === 'string' ? order.device_id : devices[devices.length - 1]?.device_id;
  if (!deviceId) refuse(409, 'No device is registered; register one or name a device_id.');
  const action: LocalAction = {
    request_id: randomUUID(),
    handle: randomBytes(16).toString('hex'),
    tenant_id: tenant.id,
    device_id: deviceId,
    verb: order.verb,
    args: isRecord(order.args) ? order.args : {},
    ...(typeof order.helper_name === 'string' ? { helper_name: order.helper_name } : {}),
    status: 'pending',
    created_at: standin.stamp(),
  };
  standin.localActions.set(action.request_id, action);
  const delivered = standin.hub.publish(streamKey(tenant.id, 'tenant'), 'local_action_request', {
    request_id: action.request_id,
    device_id: action.device_id,
    handle: action.handle,
  });
  return { request_id: action.request_id, handle: action.handle, device_id: deviceId, delivered };
}

function enabledField(body: unknown): boolean {
  const enabled = objectBody(body).enabled;
  return typeof enabled === 'boolean' ? enabled : refuse(400, 'The field enabled must be true or false.');
}

function listCompanions(call: CallContext) {
  const { tenant } = callerOf(call);
  const helpers = call.standin.store(tenant.id).list('/helpers');
  const companions = helpers
    .filter((h) => h.agent_type !== 'bot')
    .map((h) => {
      const explicit = tenant.companionAccess.get(h.id);
      return { id: h.id, name: h.name, allowed: explicit ?? true, explicit: explicit !== undefined };
    });
  return ok({ companions });
}

function setCompanionAccess(call: CallContext) {
  const { tenant } = callerOf(call);
  const helperId = call.params.helperId ?? '';
  const enabled = enabledField(call.body);
  if (!call.standin.store(tenant.id).get('/helpers', helperId)) refuse(404, 'No such companion.');
  tenant.companionAccess.set(helperId, enabled);
  return ok({ id: helperId, allowed: enabled, explicit: true });
}

export const machineHandlers: HandlerTable = {
  'localActions.register': { handle: register },
  'localActions.claim': { handle: claim },
  'localActions.result': { handle: result },
  'localMachine.getAccess': { handle: (call) => ok({ enabled: callerOf(call).tenant.machineAccess }) },
  'localMachine.setAccess': {
    handle: (call) => {
      const { tenant } = callerOf(call);
      tenant.machineAccess = enabledField(call.body);
      return ok({ enabled: tenant.machineAccess });
    },
  },
  'localMachine.listCompanions': { handle: listCompanions },
  'localMachine.setCompanionAccess': { handle: setCompanionAccess },
};
