// The HTTP face of the stand-in: /api answers from the catalogue's routes,
// /__control serves tests.
import type { IncomingMessage } from 'node:http';
import { Hono, type Context } from 'hono';
import { bodyLimit } from 'hono/body-limit';
import { cors } from 'hono/cors';
import { controlRoutes } from './control';
import { checkHandlers, handlers } from './handlers';
import { AUTHORIZE_PATH, authorizePage } from './handlers/integrations';
import type { CallContext } from './handlers/types';
import { takeFailure } from './fail-next';
import { HttpError, type Reply } from './http';
import { isSecretName, REDACTED } from './journal';
import { MCP_PATH, mcpMessage } from './mcp';
import { RouteTable, type RouteDef } from './routes';
import type { Caller, Standin } from './state';
import { SIGNUP_PATH, signupPage } from './signup-page';
import { answerGeneric } from './store';
import { UPDATE_DOWNLOAD_PATH } from './update-release';
import { LIBRARY_CONTENT, LIBRARY_CONTENT_PATH } from './handlers/library';
import { CALL_RECORDING_PATH, RECORDING_WAV } from './handlers/communications';
import { STANDIN_ROOM_PATH } from './voice-room';
import { statusOf, takeAnswer, WEBHOOK_FIXTURE_PATH, WEBHOOK_OPERATION } from './webhook-fixture';
import { INVOICE_PATH, INVOICE_PDF, PORTAL_PATH, confirmSetupAnswer, paymentElementAnswer } from './handlers/billing';

export interface AppOptions {
  /** Origins allowed besides the app's own pages and the development server. */
  readonly allowedOrigins?: readonly string[];
  /** One line per request (method, path with secrets masked, status). */
  readonly log?: (line: string) => void;
}

const MAX_BODY_BYTES = 25 * 1024 * 1024;

/** The host's own pages and the interface's development server (web/vite.config.ts keeps Vite's port). */
const PAGE_ORIGINS: readonly string[] = ['olvy://localhost', 'http://localhost:5173', 'http://127.0.0.1:5173'];

/** Pages that may read the stand-in's answers: the app's own origin and the development server, exactly. */
export function originAllowed(origin: string, extra: readonly string[] = []): boolean {
  return PAGE_ORIGINS.includes(origin) || extra.includes(origin);
}

/**
 * The stand-in listens on loopback alone; a request naming any other host came
 * through a name that was rebound to loopback, on behalf of some web page.
 */
export function hostAllowed(host: string | undefined): boolean {
  return host !== undefined && /^(127\.0\.0\.1|localhost):[0-9]{1,5}$/i.test(host);
}

/**
 * What a signed-in user whose address is not confirmed may still call: the
 * confirmation itself, keeping and ending the session, and the profile that
 * says the address is unconfirmed. The interface's gate is a courtesy; this is
 * where the line holds.
 */
export const OPEN_TO_UNCONFIRMED: ReadonlySet<string> = new Set([
  'emailVerification.confirm',
  'emailVerification.resend',
  'auth.refresh',
  'auth.logout',
  'user.getProfile',
]);

function errorAnswer(c: Context, status: number, detail: unknown): Response {
  return detail === null ? c.body(null, status as 400) : c.json({ detail }, status as 400);
}

/** Ends the call's socket without an answer, as a cloud that went away mid-call would. */
function dropConnection(c: Context): void {
  (c.env as { incoming?: IncomingMessage } | undefined)?.incoming?.socket.destroy();
}

function journalPath(route: RouteDef | undefined, params: Record<string, string>, rawPath: string): string {
  if (!route) return rawPath;
  return route.template.replace(/\{([^}]+)\}/g, (_w, name: string) =>
    isSecretName(name) ? REDACTED : encodeURIComponent(params[name] ?? ''),
  );
}

/** The update check's own headers, by their names as sent. */
function updateCheckHeaders(c: Context): Record<string, string> {
  const kept: Record<string, string> = {};
  for (const name of ['X-Olvy-App-Version', 'X-Olvy-App-Platform', 'X-Olvy-Update-Check']) {
    const value = c.req.header(name);
    if (value !== undefined) kept[name] = value;
  }
  return kept;
}

function bearerToken(c: Context): string | undefined {
  return /^Bearer\s+(\S+)$/i.exec(c.req.header('authorization') ?? '')?.[1];
}

function callerFor(standin: Standin, token: string | undefined, acceptsMfa: boolean): Caller | undefined {
  if (!token) return undefined;
  const claims = standin.tokens.verify(token, acceptsMfa ? ['access', 'mfa'] : ['access']);
  const user = claims && standin.users.get(claims.sub);
  const tenant = user && standin.tenants.get(user.tenantId);
  return claims && user && tenant ? { claims, user, tenant } : undefined;
}

async function readBody(c: Context, route: RouteDef): Promise<{ body: unknown; form?: FormData }> {
  if (route.kind === 'multipart') {
    try {
      const form = await c.req.formData();
      const summary: Record<string, unknown> = {};
      for (const [key, value] of form) {
        summary[key] = value instanceof File ? { name: value.name, type: value.type, size: value.size } : value;
      }
      return { body: summary, form };
    } catch {
      throw new HttpError(400, 'The request body must be a multipart form.');
    }
  }
  const text = await c.req.text();
  if (text === '') return { body: undefined };
  try {
    return { body: JSON.parse(text) };
  } catch {
    throw new HttpError(400, 'The request body is not valid JSON.');
  }
}

function toResponse(c: Context, reply: Reply | Response): Response {
  if (reply instanceof Response) return reply;
  if (reply.body === undefined) return c.body(null, (reply.status ?? 204) as 204);
  return c.json(reply.body as object, (reply.status ?? 200) as 200);
}

export function createApp(standin: Standin, options: AppOptions = {}): Hono {
  const routes = new RouteTable();
  checkHandlers(routes);
  const app = new Hono();

  app.use('/api/*', async (c, next) => {
    if (!hostAllowed(c.req.header('host'))) {
      return errorAnswer(c, 421, 'This server answers only as 127.0.0.1 or localhost.');
    }
    await next();
  });
  app.use(
    '/api/*',
    cors({
      origin: (origin) => (originAllowed(origin, options.allowedOrigins) ? origin : null),
      allowHeaders: [
        'Content-Type',
        'Authorization',
        'X-Olvy-App-Version',
        'X-Olvy-App-Platform',
        'X-Olvy-Update-Check',
      ],
      allowMethods: ['GET', 'POST', 'PUT', 'PATCH', 'DELETE', 'OPTIONS'],
      maxAge: 600,
    }),
    bodyLimit({ maxSize: MAX_BODY_BYTES, onError: (c) => errorAnswer(c, 413, 'The request body is too large.') }),
  );

  // Outside the catalogue: the MCP endpoint of local tools.
  app.post(MCP_PATH, (c) => mcpMessage(standin, c, options.log));

  app.all('/api/*', async (c) => {
    const url = new URL(c.req.url);
    const rawPath = url.pathname.slice('/api'.length);
    const match = routes.match(c.req.method, rawPath, url.searchParams);
    const route = match.kind === 'found' ? match.route : undefined;
    const params = match.kind === 'found' ? match.params : {};
    let body: unknown;
    let response: Response;
    try {
      if (match.kind === 'none') throw new HttpError(404, 'No such path.');
      if (match.kind === 'wrong-method') throw new HttpError(405, `That path takes ${match.allowed.join(', ')}.`);
      const found = match.route;
      const failure = takeFailure(standin.failRules, { operation: found.name, method: c.req.method, path: rawPath });
      if (failure?.status === 'none') {
        dropConnection(c);
        throw new HttpError(503, 'The connection was dropped.');
      }
      if (failure) throw new HttpError(failure.status, failure.detail ?? null);
      const delay = standin.operationDelays.get(found.name);
      if (delay !== undefined) await standin.sleep(delay);
      const handler = handlers[found.name];
      const token =
        bearerToken(c) ?? (found.kind === 'stream' ? (url.searchParams.get('token') ?? undefined) : undefined);
      const caller = callerFor(standin, token, handler?.acceptsMfaToken ?? false);
      if (found.signIn && !caller) throw new HttpError(401, 'Sign in first.');
      // Only a session counts: the one-time multi-factor token belongs to signing in itself.
      if (caller?.claims.typ === 'access' && !caller.user.emailVerified && !OPEN_TO_UNCONFIRMED.has(found.name)) {
        throw new HttpError(403, 'email_not_verified');
      }
      const read = await readBody(c, found);
      body = read.body;
      const call: CallContext = {
        standin,
        route: found,
        params: match.params,
        query: url.searchParams,
        body,
        form: read.form,
        caller,
        hono: c,
      };
      // Routes open to everyone (pricing, invitations) share one store outside every tenant.
      const reply = handler
        ? await handler.handle(call)
        : answerGeneric(caller ? standin.store(caller.tenant.id) : standin.publicStore, call);
      response = toResponse(c, reply);
    } catch (error) {
      if (!(error instanceof HttpError)) throw error;
      response = errorAnswer(c, error.status, error.detail);
    }
    const path = journalPath(route, params, rawPath);
    standin.journal.record({
      method: c.req.method,
      path,
      operation: route?.name ?? null,
      query: url.searchParams,
      body,
      status: response.status,
      ...(route?.name === 'updates.latestManifest' ? { headers: updateCheckHeaders(c) } : {}),
    });
    options.log?.(`${c.req.method} /api${path} ${response.status}`);
    return response;
  });

  // The program bytes of the offered release, for the host's updater.
  app.get(UPDATE_DOWNLOAD_PATH, (c) => {
    if (!hostAllowed(c.req.header('host'))) {
      return errorAnswer(c, 421, 'This server answers only as 127.0.0.1 or localhost.');
    }
    const payload = standin.updatePayload;
    if (!payload) return errorAnswer(c, 404, 'No release is offered.');
    return c.body(new Uint8Array(payload), 200, { 'Content-Type': 'application/octet-stream' });
  });

  // The seeded Library files' bytes, outside /api, readable by the app's pages.
  app.get(
    `${LIBRARY_CONTENT_PATH}/:name`,
    cors({ origin: (origin) => (originAllowed(origin, options.allowedOrigins) ? origin : null) }),
    (c) => {
      if (!hostAllowed(c.req.header('host'))) {
        return errorAnswer(c, 421, 'This server answers only as 127.0.0.1 or localhost.');
      }
      const file = LIBRARY_CONTENT[c.req.param('name')];
      if (!file) return errorAnswer(c, 404, 'No such file.');
      return c.body(Buffer.from(file.body, 'latin1'), 200, { 'Content-Type': file.type });
    },
  );

  // Web addresses for the dashboards' webhook cards, outside /api, readable by the app's pages as /api is.
  app.get(
    `${WEBHOOK_FIXTURE_PATH}/:name`,
    cors({ origin: (origin) => (originAllowed(origin, options.allowedOrigins) ? origin : null) }),
    (c) => {
      if (!hostAllowed(c.req.header('host'))) {
        return errorAnswer(c, 421, 'This server answers only as 127.0.0.1 or localhost.');
      }
      const name = c.req.param('name');
      const fixture = standin.webhookFixtures.get(name);
      const answer = fixture ? takeAnswer(fixture) : undefined;
      const status = fixture ? (statusOf(answer) ?? 200) : 404;
      const path = `${WEBHOOK_FIXTURE_PATH}/${encodeURIComponent(name)}`;
      standin.journal.record({
        method: 'GET',
        path,
        operation: WEBHOOK_OPERATION,
        query: new URLSearchParams(),
        body: undefined,
        status,
      });
      options.log?.(`GET ${path} ${status}`);
      if (!fixture) return errorAnswer(c, 404, 'No such fixture.');
      return status === 200 ? c.json(answer as object) : errorAnswer(c, status, null);
    },
  );

  // The call recordings' bytes, outside /api, played by the page's audio element.
  app.get(`${CALL_RECORDING_PATH}/:name`, (c) => {
    if (!hostAllowed(c.req.header('host'))) {
      return errorAnswer(c, 421, 'This server answers only as 127.0.0.1 or localhost.');
    }
    if (!/^[\w-]+\.wav$/.test(c.req.param('name'))) return errorAnswer(c, 404, 'No such recording.');
    return c.body(new Uint8Array(RECORDING_WAV), 200, { 'Content-Type': 'audio/wav' });
  });

  // The stand-in payment library's two questions, outside /api and readable by the app's pages as /api is.
  const paymentsCors = cors({
    origin: (origin) => (originAllowed(origin, options.allowedOrigins) ? origin : null),
    allowHeaders: ['Content-Type'],
    allowMethods: ['GET', 'POST', 'OPTIONS'],
    maxAge: 600,
  });
  app.use('/payments/*', paymentsCors, async (c, next) => {
    if (!hostAllowed(c.req.header('host'))) {
      return errorAnswer(c, 421, 'This server answers only as 127.0.0.1 or localhost.');
    }
    await next();
  });
  const journalPayments = (method: string, path: string, body: unknown, status: number) => {
    standin.journal.record({ method, path, operation: null, query: new URLSearchParams(), body, status });
    options.log?.(`${method} ${path} ${status}`);
  };
  app.get('/payments/element', (c) => {
    const answer = paymentElementAnswer(standin);
    journalPayments('GET', '/payments/element', undefined, 200);
    return c.json(answer);
  });
  app.post('/payments/confirm-setup', async (c) => {
    let body: unknown;
    try {
      body = JSON.parse(await c.req.text());
    } catch {
      body = undefined;
    }
    const answer = confirmSetupAnswer(standin, body);
    journalPayments('POST', '/payments/confirm-setup', body, answer.status);
    return c.json(answer.body as object, answer.status as 200);
  });

  // The billing portal, outside /api: the stand-in keeps no card pages, so it only says where the user is.
  app.get(PORTAL_PATH, (c) => {
    if (!hostAllowed(c.req.header('host'))) {
      return errorAnswer(c, 421, 'This server answers only as 127.0.0.1 or localhost.');
    }
    return c.html('<!doctype html><title>Billing portal</title><h1>Billing portal (stand-in)</h1>');
  });

  // The invoices' files, outside /api, opened in the system browser.
  app.get(`${INVOICE_PATH}/:name`, (c) => {
    if (!hostAllowed(c.req.header('host'))) {
      return errorAnswer(c, 421, 'This server answers only as 127.0.0.1 or localhost.');
    }
    if (!/^in_[a-z0-9_]+\.pdf$/.test(c.req.param('name'))) return errorAnswer(c, 404, 'No such invoice.');
    return c.body(INVOICE_PDF, 200, { 'Content-Type': 'application/pdf' });
  });

  // The authorisation page of the integration sign-in, outside /api.
  app.get(AUTHORIZE_PATH, (c) => {
    if (!hostAllowed(c.req.header('host'))) {
      return errorAnswer(c, 421, 'This server answers only as 127.0.0.1 or localhost.');
    }
    const page = authorizePage(c.req.query('toolkit') ?? '');
    return page === null ? errorAnswer(c, 404, 'No such toolkit.') : c.html(page);
  });

  // The stand-in's voice room, outside /api: joined with the room token the token answer gave.
  app.use(
    `${STANDIN_ROOM_PATH}/*`,
    cors({
      origin: (origin) => (originAllowed(origin, options.allowedOrigins) ? origin : null),
      allowHeaders: ['Content-Type', 'Authorization'],
      allowMethods: ['GET', 'POST', 'OPTIONS'],
      maxAge: 600,
    }),
    async (c, next) => {
      if (!hostAllowed(c.req.header('host'))) {
        return errorAnswer(c, 421, 'This server answers only as 127.0.0.1 or localhost.');
      }
      await next();
    },
  );
  // An event source sends no headers: the token comes in the query, and no log line shows it.
  app.get(`${STANDIN_ROOM_PATH}/events`, (c) => standin.voice.join(c, c.req.query('access_token')));
  app.post(`${STANDIN_ROOM_PATH}/send`, async (c) => {
    let body: unknown;
    try {
      body = JSON.parse(await c.req.text());
    } catch {
      throw new HttpError(400, 'The request body is not valid JSON.');
    }
    standin.voice.receive(bearerToken(c), body);
    return c.body(null, 204);
  });

  // The account-creation page behind the sign-in page's "Create one", outside /api.
  app.get(SIGNUP_PATH, (c) => {
    if (!hostAllowed(c.req.header('host'))) {
      return errorAnswer(c, 421, 'This server answers only as 127.0.0.1 or localhost.');
    }
    return c.html(signupPage(standin.seed));
  });

  app.route('/__control', controlRoutes(standin));
  app.notFound((c) => errorAnswer(c, 404, 'No such path.'));
  app.onError((error, c) =>
    error instanceof HttpError
      ? errorAnswer(c, error.status, error.detail)
      : errorAnswer(c, 500, `The stand-in failed: ${error.message}`),
  );
  return app;
}
