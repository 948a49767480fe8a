// The integration catalogue and sign-in: two toolkits (one signs in through a
// window, the other in the user's browser), an authorisation page served
// outside /api on this server, and connections a test marks done.
import { ok, refuse } from '../http';
import { callerOf, type CallContext, type HandlerTable } from './types';

export const AUTHORIZE_PATH = '/oauth/authorize';

export const INTEGRATION_CATALOGUE = [
  { toolkit: 'gmail', name: 'Gmail' },
  { toolkit: 'slack', name: 'Slack' },
] as const;

export const isCatalogueToolkit = (toolkit: string) => INTEGRATION_CATALOGUE.some((t) => t.toolkit === toolkit);

function connect(call: CallContext) {
  callerOf(call);
  const toolkit = call.params.toolkit ?? '';
  if (!isCatalogueToolkit(toolkit)) refuse(400, 'The catalogue has no such toolkit.');
  const here = new URL(call.hono.req.url);
  const credentials = call.standin.integrations.credentialsInNextUrl ? 'user:pass@' : '';
  call.standin.integrations.credentialsInNextUrl = false;
  const authUrl = `${here.protocol}//${credentials}${here.host}${AUTHORIZE_PATH}?toolkit=${encodeURIComponent(toolkit)}`;
  return ok({ auth_url: authUrl });
}

function list(call: CallContext) {
  callerOf(call);
  return ok(
    INTEGRATION_CATALOGUE.filter(({ toolkit }) => call.standin.integrations.connected.has(toolkit)).map(
      ({ toolkit }) => ({ composio_toolkit: toolkit, status: 'connected' }),
    ),
  );
}

export const integrationHandlers: HandlerTable = {
  'integrations.catalog': { handle: (call) => (callerOf(call), ok([...INTEGRATION_CATALOGUE])) },
  'integrations.connect': { handle: connect },
  'integrations.list': { handle: list },
};

/** The authorisation page a sign-in window shows; the toolkit's name only, never the query. */
export function authorizePage(toolkit: string): string | null {
  const entry = INTEGRATION_CATALOGUE.find((t) => t.toolkit === toolkit);
  if (!entry) return null;
  return `<!doctype html><html><head><meta charset="utf-8"><title>Authorize ${entry.name}</title></head><body><h1>Authorize ${entry.name}</h1><p>The stand-in's sign-in page.</p></body></html>`;
}
