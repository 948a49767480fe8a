// The user's own tools: scripts keep a status that pause and activate set, and
// the audit log lists what ran, made at request time so ages stay the same
// whenever a test reads it.
import { objectBody, ok, refuse, textField } from '../http';
import type { TenantStore } from '../store';
import { callerOf, type CallContext, type HandlerTable } from './types';

const FUNCTIONS = '/functions';
const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

function storeOf(call: CallContext): TenantStore {
  return call.standin.store(callerOf(call).tenant.id);
}

function createFunction(call: CallContext) {
  const body = objectBody(call.body);
  const name = textField(body, 'name');
  // The create body names the language `language`; the record keeps it as `code_language`, as lists show it.
  const language = body.code_language ?? body.language ?? 'javascript';
  const record = storeOf(call).create(FUNCTIONS, {
    ...body,
    name,
    code_language: language,
    status: typeof body.status === 'string' ? body.status : 'active',
  });
  return ok(record, 201);
}

function setStatus(status: 'active' | 'paused') {
  return (call: CallContext) => {
    const store = storeOf(call);
    const record = store.get(FUNCTIONS, call.params.functionId ?? '') ?? refuse(404, 'No such function.');
    record.status = status;
    store.touch(record);
    return ok(record);
  };
}

/** What ran for the personal workspace, by age: [id, tool, companion, age, success, source, duration]. */
const PERSONAL_AUDIT: readonly [string, string, string | null, number, boolean, string, number | null][] = [
  ['audit-1', 'send_sms_message', 'Juno', 5 * MINUTE, true, 'integration', 412],
  ['audit-2', 'lookup_rent', 'Pax', 2 * HOUR, false, 'custom_function', null],
  ['audit-3', 'web_search', null, 30 * HOUR, true, 'static', null],
  ['audit-4', 'create_draft', 'Juno', 3 * DAY, true, 'composio', 88],
  ['audit-5', 'post_message', 'Olvy', 8 * DAY, true, 'webhook', null],
  ['audit-6', 'run_module', 'Pax', 20 * DAY, true, 'module', null],
];

function auditLog(call: CallContext) {
  const { tenant } = callerOf(call);
  const now = call.standin.now();
  const all =
    tenant.type === 'personal'
      ? PERSONAL_AUDIT.map(([id, tool_name, helper_name, age, success, tool_source, duration_ms]) => ({
          id,
          executed_at: new Date(now - age).toISOString(),
          tool_name,
          success,
          tool_source,
          ...(helper_name !== null && { helper_name }),
          ...(duration_ms !== null && { duration_ms }),
        }))
      : [];
  const offset = Math.max(0, Number.parseInt(call.query.get('offset') ?? '0', 10) || 0);
  const limit = Math.max(0, Number.parseInt(call.query.get('limit') ?? '100', 10) || 0);
  return ok({ entries: all.slice(offset, offset + limit), total: all.length });
}

export const toolHandlers: HandlerTable = {
  'customFunctions.create': { handle: createFunction },
  'customFunctions.activate': { handle: setStatus('active') },
  'customFunctions.pause': { handle: setStatus('paused') },
  'toolsApi.auditLog': { handle: auditLog },
};
