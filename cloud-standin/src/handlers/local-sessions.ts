// What a local Claude Code session starts from: the companion's persona, how
// the tool is reached, this server's own address for the tool's MCP calls and
// a bearer made for those calls alone; and the handoff a compacted session is
// seeded with, which tests set through the control interface.
import { ok, refuse } from '../http';
import { callerOf, type CallContext, type HandlerTable } from './types';

export interface CompactionHandoff {
  readonly summary: string;
  readonly chars: number;
  readonly source: string;
}

export const EMPTY_HANDOFF: CompactionHandoff = { summary: '', chars: 0, source: 'none' };

function companion(call: CallContext) {
  const { tenant } = callerOf(call);
  return call.standin.store(tenant.id).get('/helpers', call.params.helperId ?? '') ?? refuse(404, 'No such record.');
}

function sessionInit(call: CallContext) {
  const { user } = callerOf(call);
  const record = companion(call);
  const tenant = call.standin.tenantOf(user);
  const jwt = call.standin.tokens.sign({
    sub: user.id,
    typ: 'tool',
    tenant_id: tenant.id,
    tenant_type: tenant.type,
    org_slug: tenant.org_slug,
  });
  return ok({
    system_prompt: typeof record.persona === 'string' ? record.persona : '',
    connection: { mode: 'local' },
    // The host header was checked to name loopback before any handler runs.
    api_base_url: new URL(call.hono.req.url).origin,
    jwt_token: jwt,
  });
}

function compactionBootstrap(call: CallContext) {
  companion(call);
  return ok(call.standin.compactionHandoff);
}

export const localSessionHandlers: HandlerTable = {
  'byoSub.sessionInit': { handle: sessionInit },
  'byoSub.compactionBootstrap': { handle: compactionBootstrap },
};
