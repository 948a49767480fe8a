// The team members. An update is stored like any record and announced on the
// tenant stream, as the cloud does, so every open window recolours and
// renames the member without asking again. Members are added, archived (kept
// with an `archived_at` stamp, listed only when `?archived=true` asks for
// them; a companion takes its bots along), restored, deleted for good and
// moved under another companion. A fresh start answers after a delay the
// control interface sets.
import { noContent, objectBody, ok, refuse, textField } from '../http';
import type { StoredRecord, TenantStore } from '../store';
import { streamKey } from '../state';
import { callerOf, type CallContext, type HandlerTable } from './types';

const HELPERS = '/helpers';
const AGENT_TYPES = new Set(['companion', 'bot']);
const COLOR = /^#[0-9a-fA-F]{6}$/;

const isArchived = (record: StoredRecord) => typeof record.archived_at === 'string';

function teamOf(call: CallContext) {
  const { tenant } = callerOf(call);
  const store = call.standin.store(tenant.id);
  const announce = (event: string, data: Record<string, unknown>) =>
    call.standin.hub.publish(streamKey(tenant.id, 'tenant'), event, data);
  return { store, announce };
}

function memberOf(store: TenantStore, id: string | undefined): StoredRecord {
  return store.get(HELPERS, id ?? '') ?? refuse(404, 'No such team member.');
}

const botsOf = (store: TenantStore, companionId: string) =>
  store.list(HELPERS).filter((r) => r.agent_type === 'bot' && r.parent_companion_id === companionId);

function listHelpers(call: CallContext) {
  const { store } = teamOf(call);
  const archived = call.query.get('archived') === 'true';
  return ok(store.list(HELPERS).filter((record) => isArchived(record) === archived));
}

function addHelper(call: CallContext) {
  const { store, announce } = teamOf(call);
  const body = objectBody(call.body);
  const name = textField(body, 'name').trim();
  const agentType = body.agent_type ?? 'companion';
  if (typeof agentType !== 'string' || !AGENT_TYPES.has(agentType)) {
    refuse(400, 'agent_type must be "companion" or "bot".');
  }
  if (body.color !== undefined && body.color !== null && (typeof body.color !== 'string' || !COLOR.test(body.color))) {
    refuse(400, 'color must be "#" and six hex digits.');
  }
  const parentId = body.parent_companion_id;
  if (agentType === 'bot') {
    if (typeof parentId !== 'string' || parentId === '') refuse(400, 'A bot needs parent_companion_id.');
    const parent = store.get(HELPERS, parentId);
    if (!parent || parent.agent_type !== 'companion' || isArchived(parent)) refuse(404, 'No such companion.');
  }
  const { archived_at: _notArchived, ...fields } = body;
  const created = store.create(HELPERS, {
    role: 'custom',
    status: 'idle',
    is_orchestrator: false,
    is_pinned: false,
    is_cultivated: false,
    is_custom: true,
    ...fields,
    name,
    agent_type: agentType,
    ...(agentType === 'bot' ? { parent_companion_id: parentId } : { parent_companion_id: null }),
  });
  announce('companion_created', {
    companion_id: created.id,
    id: created.id,
    name,
    agent_type: agentType,
    color: created.color ?? null,
    parent_companion_id: created.parent_companion_id ?? null,
  });
  return ok(created, 201);
}

function archiveHelper(call: CallContext) {
  const { store, announce } = teamOf(call);
  const member = memberOf(store, call.params.helperId);
  if (member.is_pinned === true || member.is_orchestrator === true)
    refuse(409, 'A built-in member cannot be archived.');
  if (!isArchived(member)) {
    const stamp = new Date(call.standin.now()).toISOString();
    const taken = member.agent_type === 'companion' ? botsOf(store, member.id).filter((b) => !isArchived(b)) : [];
    for (const record of [member, ...taken]) {
      store.put(HELPERS, { ...record, archived_at: stamp, status: 'idle' });
    }
    announce('companion_deleted', {
      companion_id: member.id,
      id: member.id,
      name: member.name,
      agent_type: member.agent_type,
    });
  }
  return noContent;
}

function restoreHelper(call: CallContext) {
  const { store, announce } = teamOf(call);
  const member = memberOf(store, call.params.helperId);
  const back = [member, ...(member.agent_type === 'companion' ? botsOf(store, member.id) : [])].filter(isArchived);
  for (const record of back) {
    const { archived_at: _gone, ...kept } = record;
    store.put(HELPERS, kept as StoredRecord);
  }
  if (back.length > 0) {
    announce('companion_created', {
      companion_id: member.id,
      id: member.id,
      name: member.name,
      agent_type: member.agent_type,
      color: member.color ?? null,
      restored: true,
    });
  }
  return ok(store.get(HELPERS, member.id));
}

function deleteHelperForGood(call: CallContext) {
  const { store } = teamOf(call);
  const member = memberOf(store, call.params.helperId);
  if (member.is_pinned === true || member.is_orchestrator === true) refuse(409, 'A built-in member cannot be deleted.');
  store.remove(HELPERS, member.id);
  return noContent;
}

function reassignBot(call: CallContext) {
  const { store } = teamOf(call);
  const body = objectBody(call.body);
  const parentId = textField(body, 'parent_companion_id');
  const bot = memberOf(store, call.params.helperId);
  if (bot.agent_type !== 'bot') refuse(400, 'Only a bot can be moved under a companion.');
  const parent = store.get(HELPERS, parentId);
  if (!parent || parent.agent_type !== 'companion') refuse(404, 'No such companion.');
  const moved = store.put(HELPERS, { ...bot, parent_companion_id: parentId });
  store.touch(moved);
  return ok(moved);
}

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

/** A fresh start drops a companion's conversation context; here it answers after the delay a test set. */
async function freshStart(call: CallContext) {
  const { store } = teamOf(call);
  const member = memberOf(store, call.params.helperId);
  if (isArchived(member)) refuse(404, 'No such team member.');
  if (call.standin.freshStartDelayMs > 0) await call.standin.sleep(call.standin.freshStartDelayMs);
  return ok({ helper_id: member.id, fresh_start: true });
}

export const helperHandlers: HandlerTable = {
  'freshStart.start': { handle: freshStart },
  'helpers.list': { handle: listHelpers },
  'helpers.add': { handle: addHelper },
  'helpers.update': { handle: updateHelper },
  'helpers.remove': { handle: archiveHelper },
  'helpers.restore': { handle: restoreHelper },
  'helpers.permanentDelete': { handle: deleteHelperForGood },
  'helpers.reassignBot': { handle: reassignBot },
};
