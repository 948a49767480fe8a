// The integration catalogue and sign-in: toolkits that sign in through a
// window, one in the user's browser, one with an API key; an authorisation page
// served outside /api on this server; and connections, marked done by a test or
// made with a key, announced on every tenant's event stream.
import { objectBody, ok, refuse } from '../http';
import { streamKey, type Standin } from '../state';
import { callerOf, type CallContext, type HandlerTable } from './types';

export const AUTHORIZE_PATH = '/oauth/authorize';

interface CatalogueEntry {
  readonly id: string;
  readonly name: string;
  readonly description?: string;
  readonly categories: readonly string[];
  readonly auth_schemes: readonly string[];
}

const oauth = ['OAUTH2'];

export const INTEGRATION_CATALOGUE: readonly CatalogueEntry[] = [
  { id: 'gmail', name: 'Gmail', categories: ['Email'], auth_schemes: oauth },
  { id: 'slack', name: 'Slack', categories: ['Communication'], auth_schemes: oauth },
  { id: 'github', name: 'GitHub', categories: ['Developer Tools'], auth_schemes: oauth },
  { id: 'bitbucket', name: 'Bitbucket', categories: ['developer tools'], auth_schemes: oauth },
  { id: 'notion', name: 'Notion', categories: ['Productivity '], auth_schemes: oauth },
  { id: 'telegram', name: 'Telegram', categories: ['Communication'], auth_schemes: ['API_KEY'] },
  {
    id: 'acme_widgets',
    name: 'Acme Widgets',
    description: 'Does things. And more.',
    categories: ['Widgets'],
    auth_schemes: oauth,
  },
  { id: 'stockr', name: 'Stockr', description: 'Tracks inventory.', categories: ['Inventory'], auth_schemes: oauth },
  { id: 'keyvault', name: 'Key Vault', categories: ['Security'], auth_schemes: ['API_KEY'] },
];

/** Connected with a key rather than through a sign-in page. */
const API_KEY_TOOLKITS = new Set(['keyvault']);
export const REFUSED_API_KEY = 'wrong';

export const isCatalogueToolkit = (toolkit: string) => INTEGRATION_CATALOGUE.some((t) => t.id === toolkit);

const toolkitOf = (call: CallContext): string => {
  const toolkit = call.params.toolkit ?? '';
  if (!isCatalogueToolkit(toolkit)) refuse(400, 'The catalogue has no such toolkit.');
  return toolkit;
};

/** Connections are the stand-in's, not a tenant's: every tenant's stream hears of a change. */
function announce(standin: Standin, event: 'integration_connected' | 'integration_disconnected', toolkit: string) {
  for (const tenantId of standin.tenants.keys()) {
    standin.hub.publish(streamKey(tenantId, 'tenant'), event, { provider: toolkit, toolkit });
  }
}

export function markConnected(standin: Standin, toolkit: string): void {
  const book = standin.integrations;
  if (!book.connections.has(toolkit)) {
    book.connections.set(toolkit, { id: `conn-${book.nextId++}`, connected_at: standin.stamp() });
  }
  announce(standin, 'integration_connected', toolkit);
}

function connect(call: CallContext) {
  callerOf(call);
  const toolkit = toolkitOf(call);
  if (API_KEY_TOOLKITS.has(toolkit)) return ok({ needs_api_key: true });
  const book = call.standin.integrations;
  if (book.nextAuthUrl !== null) {
    const authUrl = book.nextAuthUrl;
    book.nextAuthUrl = null;
    return ok({ auth_url: authUrl });
  }
  const here = new URL(call.hono.req.url);
  const credentials = book.credentialsInNextUrl ? 'user:pass@' : '';
  book.credentialsInNextUrl = false;
  const authUrl = `${here.protocol}//${credentials}${here.host}${AUTHORIZE_PATH}?toolkit=${encodeURIComponent(toolkit)}`;
  return ok({ auth_url: authUrl });
}

function connectWithApiKey(call: CallContext) {
  callerOf(call);
  const toolkit = toolkitOf(call);
  const key = objectBody(call.body).api_key;
  if (typeof key !== 'string' || key.trim() === '') refuse(400, 'An API key is required.');
  if (key === REFUSED_API_KEY) refuse(400, 'That API key was not accepted.');
  markConnected(call.standin, toolkit);
  return ok({ ok: true, toolkit });
}

function disconnect(call: CallContext) {
  callerOf(call);
  const toolkit = toolkitOf(call);
  if (!call.standin.integrations.connections.delete(toolkit)) refuse(404, 'That integration is not connected.');
  announce(call.standin, 'integration_disconnected', toolkit);
  return ok({ ok: true });
}

function list(call: CallContext) {
  callerOf(call);
  return ok(
    [...call.standin.integrations.connections].map(([toolkit, { id, connected_at }]) => ({
      id,
      composio_toolkit: toolkit,
      provider: toolkit,
      status: 'connected',
      connected_at,
    })),
  );
}

export const integrationHandlers: HandlerTable = {
  'integrations.catalog': {
    handle: (call) => (callerOf(call), ok({ toolkits: INTEGRATION_CATALOGUE })),
  },
  'integrations.connect': { handle: connect },
  'integrations.connectWithApiKey': { handle: connectWithApiKey },
  'integrations.disconnect': { handle: disconnect },
  'integrations.list': { handle: list },
};

/** The authorisation page a sign-in window shows; the toolkit's name only, never the query. */
export function authorizePage(toolkit: string): string | null {
  const entry = INTEGRATION_CATALOGUE.find((t) => t.id === toolkit);
  if (!entry) return null;
  return `<!doctype html><html><head><meta charset="utf-8"><title>Authorize ${entry.name}</title></head><body><h1>Authorize ${entry.name}</h1><p>The stand-in's sign-in page.</p></body></html>`;
}
