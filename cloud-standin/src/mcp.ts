// The MCP endpoint a local Claude Code tool calls with the bearer of its
// session start data. It lies outside the API catalogue (the cloud's tool
// server is not the interface's to call) and answers only the few JSON-RPC
// methods a tool sends at start. Every call is journalled with the companion
// and conversation it names and whether its bearer was valid; the bearer
// itself is never kept.
import type { Context } from 'hono';
import { isRecord } from './http';
import type { Standin } from './state';

export const MCP_PATH = '/api/mcp/message';
export const MCP_OPERATION = 'mcp.message';

const PROTOCOL_VERSION = '2025-03-26';

function bearerOf(c: Context): string | undefined {
  return /^Bearer\s+(\S+)$/i.exec(c.req.header('authorization') ?? '')?.[1];
}

function validBearer(standin: Standin, token: string | undefined): boolean {
  const claims = token === undefined ? undefined : standin.tokens.verify(token, ['tool']);
  return claims !== undefined && standin.users.has(claims.sub);
}

async function rpcRequest(c: Context): Promise<Record<string, unknown> | undefined> {
  try {
    const value: unknown = JSON.parse(await c.req.text());
    return isRecord(value) ? value : undefined;
  } catch {
    return undefined;
  }
}

function rpcResult(method: string): unknown {
  switch (method) {
    case 'initialize':
      return {
        protocolVersion: PROTOCOL_VERSION,
        capabilities: { tools: {} },
        serverInfo: { name: 'olvy-tools', version: '0' },
      };
    case 'tools/list':
      return { tools: [] };
    case 'ping':
      return {};
    default:
      return undefined;
  }
}

export async function mcpMessage(standin: Standin, c: Context, log?: (line: string) => void): Promise<Response> {
  const url = new URL(c.req.url);
  const valid = validBearer(standin, bearerOf(c));
  const request = valid ? await rpcRequest(c) : undefined;
  const method = typeof request?.method === 'string' ? request.method : null;
  let response: Response;
  if (!valid) {
    response = c.json({ detail: 'The bearer is missing, expired or not a tool token.' }, 401);
  } else if (!request || method === null) {
    response = c.json({ jsonrpc: '2.0', id: null, error: { code: -32700, message: 'Parse error' } }, 400);
  } else if (request.id === undefined) {
    // A notification: nothing to answer.
    response = c.body(null, 202);
  } else {
    const result = rpcResult(method);
    response = c.json(
      result === undefined
        ? { jsonrpc: '2.0', id: request.id, error: { code: -32601, message: 'Method not found' } }
        : { jsonrpc: '2.0', id: request.id, result },
    );
  }
  const ids = new URLSearchParams();
  for (const key of ['helper_id', 'conversation_id']) {
    const value = url.searchParams.get(key);
    if (value !== null) ids.set(key, value);
  }
  standin.journal.record({
    method: 'POST',
    path: '/mcp/message',
    operation: MCP_OPERATION,
    query: ids,
    body: method === null ? undefined : { method },
    status: response.status,
    bearer_valid: valid,
  });
  log?.(`POST ${MCP_PATH} ${response.status}`);
  return response;
}
