// The control interface for tests. It exists only when the stand-in was started
// with a control token, answers only loopback callers that send that token in
// X-Olvy-Control-Token, and is never journalled.
import { getConnInfo } from '@hono/node-server/conninfo';
import { timingSafeEqual } from 'node:crypto';
import { Hono, type Context } from 'hono';
import { parseFailRule } from './fail-next';
import { sendVerificationCode } from './handlers/auth';
import { changeChecklist } from './handlers/checklist';
import { replaceBillingRecords, setPaymentsScript } from './handlers/billing';
import { DEFAULT_REPLY } from './handlers/conversations';
import { collectionRecords, dataBook } from './handlers/data-catalog';
import { addGoal } from './handlers/goals';
import { isCatalogueToolkit, markConnected } from './handlers/integrations';
import { issueLocalAction } from './handlers/machine';
import { graphOf, setGraph, setSearch } from './handlers/memory-graph';
import { setWorkOrder } from './handlers/workers';
import { HttpError, isRecord, refuse } from './http';
import { RouteTable } from './routes';
import { streamKey, type Standin, type Tenant, type User } from './state';
import type { UpdateRelease } from './update-release';
import { roomScript } from './voice-room';
import { isFixtureName, parseAnswers } from './webhook-fixture';

export const CONTROL_HEADER = 'X-Olvy-Control-Token';

const MAX_DELAY_MS = 60_000;
const operationNames = new Set(new RouteTable().routes.map((route) => route.name));

const LOOPBACK = new Set(['127.0.0.1', '::1', '::ffff:127.0.0.1']);

function sameSecret(given: string, expected: string): boolean {
  const a = Buffer.from(given);
  const b = Buffer.from(expected);
  return a.length === b.length && timingSafeEqual(a, b);
}

function remoteAddress(c: Context): string | undefined {
  try {
    return getConnInfo(c).remote.address;
  } catch {
    return undefined; // not served over a socket
  }
}

async function jsonBody(c: Context): Promise<Record<string, unknown>> {
  const text = await c.req.text();
  if (text === '') return {};
  try {
    const value: unknown = JSON.parse(text);
    if (isRecord(value)) return value;
  } catch {
    // answered below
  }
  return refuse(400, 'The control request body must be a JSON object.');
}

function tenantFor(standin: Standin, fields: Record<string, unknown>): Tenant {
  const user = standin.controlUser(fields.email);
  return user ? standin.tenantOf(user) : refuse(404, 'No user has that email.');
}

// False brings the check-in card or the analytics notice back for the user.
const FEEDBACK_SWITCHES: readonly (readonly [string, (user: User, value: boolean) => void])[] = [
  ['checkin_answered', (user, value) => (user.feedback.checkinAnswered = value)],
  ['analytics_notice_shown', (user, value) => (user.feedback.analyticsNoticeSeen = value)],
];

const USER_SWITCHES = ['mfa', 'email_verified', 'password_set', 'onboarding_complete'] as const;
const USER_MODES = {
  billing_mode: ['standard', 'subscription', 'byo', 'credits'],
  inference_mode: ['all_api', 'claude_code'],
} as const;
/** Lists a test may set on a user: which views it may open, and its business modules. */
const USER_LISTS: ReadonlyArray<readonly [string, (item: unknown) => boolean]> = [
  ['nav_scopes', (item) => typeof item === 'string'],
  ['modules', (item) => typeof item === 'object' && item !== null && !Array.isArray(item)],
];

export function controlRoutes(standin: Standin): Hono {
  const control = new Hono();

  control.use('*', async (c, next) => {
    // Without a token the control interface does not exist at all.
    if (!standin.controlToken) return c.json({ detail: 'No such path.' }, 404);
    const address = remoteAddress(c);
    if (!address || !LOOPBACK.has(address))
      return c.json({ detail: 'The control interface answers loopback only.' }, 403);
    if (!sameSecret(c.req.header(CONTROL_HEADER) ?? '', standin.controlToken)) {
      return c.json({ detail: 'The control token is missing or wrong.' }, 403);
    }
    await next();
  });

  control.onError((error, c) =>
    error instanceof HttpError
      ? c.json({ detail: error.detail }, error.status as 400)
      : c.json({ detail: `The stand-in failed: ${error.message}` }, 500),
  );

  // Body: {event, data?, raw?, stream? ("tenant", "conversation:<id>", "terminal:<id>"), email?};
  // `raw` is sent as the data text unchanged, so a test can send data that is not JSON.
  control.post('/streams/push', async (c) => {
    const fields = await jsonBody(c);
    if (typeof fields.event !== 'string' || !/^[\w.:-]+$/.test(fields.event)) refuse(400, 'Name the event.');
    if (fields.raw !== undefined && typeof fields.raw !== 'string') refuse(400, 'The raw data must be text.');
    const stream = typeof fields.stream === 'string' ? fields.stream : 'tenant';
    const tenant = tenantFor(standin, fields);
    const delivered = standin.hub.publish(
      streamKey(tenant.id, stream),
      fields.event,
      fields.data ?? {},
      fields.raw as string | undefined,
    );
    return c.json({ delivered });
  });

  // Body: {text, chunk_size?, pause_ms?, first_pause_ms?}: how the reply to the next sent message is streamed.
  control.post('/replies/next', async (c) => {
    const fields = await jsonBody(c);
    const text =
      typeof fields.text === 'string' && fields.text !== '' ? fields.text : refuse(400, 'Give the reply text.');
    const whole = (value: unknown, fallback: number, min: number, max: number) => {
      if (value === undefined) return fallback;
      if (typeof value !== 'number' || !Number.isInteger(value) || value < min || value > max) {
        return refuse(400, `Chunk sizes and pauses are whole numbers from ${min} to ${max}.`);
      }
      return value;
    };
    standin.nextReply = {
      text,
      chunkSize: whole(fields.chunk_size, DEFAULT_REPLY.chunkSize, 1, 100_000),
      pauseMs: whole(fields.pause_ms, DEFAULT_REPLY.pauseMs, 0, 60_000),
      ...(fields.first_pause_ms === undefined ? {} : { firstPauseMs: whole(fields.first_pause_ms, 0, 0, 60_000) }),
    };
    return c.json({ ok: true });
  });

  // Body: {count}: the next `count` tenant-stream requests, of any user, are refused with 503.
  control.post('/streams/refuse', async (c) => {
    const count = (await jsonBody(c)).count;
    if (typeof count !== 'number' || !Number.isInteger(count) || count < 0 || count > 1000) {
      refuse(400, 'The count is a whole number from 0 to 1000.');
    }
    standin.refuseTenantStreams = count as number;
    return c.json({ count });
  });

  // Body: {operation?, method?, path?, count?, status?, detail?}: the next `count` matching calls are refused.
  control.post('/fail-next', async (c) => {
    const rule = parseFailRule(await jsonBody(c));
    standin.failRules.push(rule);
    return c.json(rule);
  });

  // Body: {operation, delay_ms}: every answer of that catalogue operation is held that long (0 clears).
  control.put('/delay', async (c) => {
    const { operation, delay_ms: delayMs } = await jsonBody(c);
    if (typeof operation !== 'string' || !operationNames.has(operation)) refuse(400, 'Name a catalogue operation.');
    if (typeof delayMs !== 'number' || !Number.isInteger(delayMs) || delayMs < 0 || delayMs > MAX_DELAY_MS) {
      refuse(400, `The delay is a whole number of milliseconds from 0 to ${MAX_DELAY_MS}.`);
    }
    if (delayMs === 0) standin.operationDelays.delete(operation);
    else standin.operationDelays.set(operation, delayMs);
    return c.json({ operation, delay_ms: delayMs });
  });

  // Body: {metrics, email?}: what the figure set answers; "tasks" is counted from the tasks and cannot be set.
  control.put('/data-catalog/system/:systemId', async (c) => {
    const fields = await jsonBody(c);
    const id = c.req.param('systemId');
    if (id === 'tasks') refuse(400, "The tasks figures are counted from the tenant's tasks.");
    if (!isRecord(fields.metrics)) refuse(400, 'Give the metrics as an object.');
    dataBook(standin, tenantFor(standin, fields).id).systems.set(id, fields.metrics);
    return c.json({ metrics: fields.metrics });
  });

  // Body: {records: [{id, data, position?}], email?}: the collection's records, replacing any before.
  control.put('/data-collections/:collectionId', async (c) => {
    const fields = await jsonBody(c);
    const id = c.req.param('collectionId');
    const records = collectionRecords(id, fields.records, standin.stamp());
    dataBook(standin, tenantFor(standin, fields).id).collections.set(id, records);
    return c.json({ records, total: records.length });
  });

  // Body: {answers}: what `GET /__fixtures/webhook/{name}` answers, read by read, the last repeating.
  control.put('/webhook/:name', async (c) => {
    const name = c.req.param('name');
    if (!isFixtureName(name)) refuse(400, 'A fixture name is 1 to 64 letters, digits, "_" or "-".');
    const answers = parseAnswers(await jsonBody(c));
    standin.webhookFixtures.set(name, { answers, reads: 0 });
    return c.json({ name, answers: answers.length });
  });

  // Body: {connected}: while false, calendars and events answer 404, as when no calendar is connected.
  control.put('/calendar', async (c) => {
    const connected = (await jsonBody(c)).connected;
    if (typeof connected !== 'boolean') refuse(400, 'connected is true or false.');
    standin.calendarConnected = connected;
    return c.json({ connected });
  });

  // Body: {email?, wallet?, costs?, ledger?, auto_recharge?}: each record given replaces the tenant's own.
  control.patch('/billing', async (c) => {
    const fields = await jsonBody(c);
    const book = replaceBillingRecords(standin, tenantFor(standin, fields), fields);
    return c.json(book);
  });

  // Body: {element?: "ready"|"loaderror", confirm?: "collect"|"error"|"no_id", message?}: how the
  // stand-in payment library's fields load and how a confirmation ends.
  control.put('/payments', async (c) => c.json(setPaymentsScript(standin, await jsonBody(c))));

  // Body: {state?: "seeding" | "ready", nodes?, edges?, fail?, email?}: the tenant's memory graph from now on;
  // while `fail` the snapshot answers 500.
  control.put('/memory-graph', async (c) => {
    const fields = await jsonBody(c);
    const book = graphOf(standin, tenantFor(standin, fields));
    setGraph(book, fields);
    return c.json({ state: book.state, nodes: book.nodes.length, edges: book.edges.length, fail: book.fail });
  });

  // Body: {delay_ms?, fail?}: how long the memory search takes, and whether it answers 500.
  control.put('/search', async (c) => {
    standin.searchScript = setSearch(await jsonBody(c));
    return c.json({ delay_ms: standin.searchScript.delayMs, fail: standin.searchScript.fail });
  });

  // Body: {status}: the next credit purchase with a card answers this status ("declined", or any text).
  control.post('/billing/top-up-next', async (c) => {
    const status = (await jsonBody(c)).status;
    if (typeof status !== 'string' || status === '') refuse(400, 'The status is text.');
    standin.nextTopUpStatus = status as string;
    return c.json({ status });
  });

  // Body: {status, message?}: what the next Telegram connection test answers; "test_sent" again after it.
  control.post('/telegram/test-next', async (c) => {
    const { status, message = '' } = await jsonBody(c);
    if (typeof status !== 'string' || status === '') refuse(400, 'The status is text.');
    if (typeof message !== 'string') refuse(400, 'The message is text.');
    standin.nextTelegramTest = { status: status as string, message: message as string };
    return c.json(standin.nextTelegramTest);
  });

  // The next answer to a tool approval fails with 500, as when the cloud is down.
  control.post('/tool-approvals/fail-next', (c) => {
    standin.failNextApprovalAnswer = true;
    return c.json({ ok: true });
  });

  // Body: {status: 201, 413 or 500, detail?}: how the next file upload is answered; 201 stores it as
  // usual, the others refuse it with the JSON `detail` when given and an empty body otherwise.
  control.post('/files/upload-next', async (c) => {
    const fields = await jsonBody(c);
    if (fields.detail !== undefined && typeof fields.detail !== 'string') refuse(400, 'The detail must be text.');
    if (fields.status === 201) {
      if (fields.detail !== undefined) refuse(400, 'A stored upload has no detail.');
      standin.nextUploadAnswer = null;
    } else if (fields.status === 413 || fields.status === 500) {
      const detail = fields.detail as string | undefined;
      standin.nextUploadAnswer = { status: fields.status, ...(detail === undefined ? {} : { detail }) };
    } else {
      refuse(400, 'The status is 201, 413 or 500.');
    }
    return c.json({ ok: true });
  });

  // Body: {delay_ms}; how long every fresh start takes to answer from now on.
  control.put('/fresh-start', async (c) => {
    const delay = (await jsonBody(c)).delay_ms;
    if (typeof delay !== 'number' || !Number.isInteger(delay) || delay < 0 || delay > 60_000) {
      refuse(400, 'delay_ms is a whole number of milliseconds up to 60000.');
    }
    standin.freshStartDelayMs = delay;
    return c.json({ delay_ms: delay });
  });

  // Body: {delay_ms}; how long every voice preview takes to answer from now on.
  control.put('/voices/preview-delay', async (c) => {
    const delay = (await jsonBody(c)).delay_ms;
    if (typeof delay !== 'number' || !Number.isInteger(delay) || delay < 0 || delay > 60_000) {
      refuse(400, 'delay_ms is a whole number of milliseconds up to 60000.');
    }
    standin.previewDelayMs = delay;
    return c.json({ delay_ms: delay });
  });

  // Body: {delay_ms}; how long every change of the notification settings takes to answer from now on.
  control.put('/user/notifications-delay', async (c) => {
    const delay = (await jsonBody(c)).delay_ms;
    if (typeof delay !== 'number' || !Number.isInteger(delay) || delay < 0 || delay > 60_000) {
      refuse(400, 'delay_ms is a whole number of milliseconds up to 60000.');
    }
    standin.notificationsDelayMs = delay;
    return c.json({ delay_ms: delay });
  });

  // Body: the work order `workers.workOrder` answers for that worker from now on; `?email=` names the tenant.
  control.put('/workers/:workerId/work-order', async (c) => {
    const order = await jsonBody(c);
    const tenant = tenantFor(standin, { email: c.req.query('email') });
    setWorkOrder(standin.store(tenant.id), c.req.param('workerId'), order);
    return c.json(order);
  });

  // The voice rooms of the user's tenant: {rooms: [{room, joined, sent, microphone}]}.
  control.get('/voice-rooms', (c) => {
    const tenant = tenantFor(standin, { email: c.req.query('email') });
    return c.json({ rooms: standin.voice.list(tenant.id) });
  });

  // Body: {email?, room?, agent_state?, speakers?: {user, agent}, data?, drop?}: the agent of each joined
  // room (the one named, when named) changes state, speaks or falls silent, sends a data message, or the
  // room drops the page, in that order. Answers how many rooms it reached.
  control.post('/voice-rooms', async (c) => {
    const fields = await jsonBody(c);
    return c.json({ reached: standin.voice.play(tenantFor(standin, fields).id, roomScript(fields)) });
  });

  // Body: {count}: the next `count` joins of any voice room are refused with 503.
  control.post('/voice-rooms/refuse-joins', async (c) => {
    const count = (await jsonBody(c)).count;
    if (typeof count !== 'number' || !Number.isInteger(count) || count < 0 || count > 1000) {
      refuse(400, 'The count is a whole number from 0 to 1000.');
    }
    standin.voice.refuseJoins = count as number;
    return c.json({ count });
  });

  // Body: {stream?, email?}; without a stream every open stream of every tenant is closed.
  control.post('/streams/drop', async (c) => {
    const fields = await jsonBody(c);
    if (typeof fields.stream !== 'string') return c.json({ dropped: standin.hub.drop() });
    const key = streamKey(tenantFor(standin, fields).id, fields.stream);
    return c.json({ dropped: standin.hub.drop((k) => k === key) });
  });

  control.get('/streams', (c) => {
    const tenant = tenantFor(standin, { email: c.req.query('email') });
    return c.json({ open: standin.hub.count(streamKey(tenant.id, c.req.query('stream') ?? 'tenant')) });
  });

  // Body: {mode?: "detail" | "bare"}: a refusal of the cloud's own, or a bare 401.
  control.post('/refresh/refuse', async (c) => {
    const mode = (await jsonBody(c)).mode ?? 'detail';
    if (mode !== 'detail' && mode !== 'bare') refuse(400, 'The mode is "detail" or "bare".');
    standin.refuseNextRefresh = mode;
    return c.json({ mode });
  });

  // Every session token issued so far is refused from now on; refresh tokens still work.
  control.post('/session-tokens/refuse', (c) => {
    standin.tokens.retireSigningKey();
    return c.json({ ok: true });
  });

  // Body: {toolkit}: the integrations list shows it connected from now on.
  control.post('/integrations/connected', async (c) => {
    const { toolkit } = await jsonBody(c);
    if (typeof toolkit !== 'string' || !isCatalogueToolkit(toolkit)) refuse(400, 'Name a toolkit of the catalogue.');
    markConnected(standin, toolkit);
    return c.json({ connected: [...standin.integrations.connections.keys()] });
  });

  // Body: {auth_url}: the next connect answers this address unchanged (the interface must check it).
  control.post('/integrations/auth-url-next', async (c) => {
    const { auth_url } = await jsonBody(c);
    if (typeof auth_url !== 'string' || auth_url === '') refuse(400, 'Give the auth_url to answer.');
    standin.integrations.nextAuthUrl = auth_url;
    return c.json({ ok: true });
  });

  // The next authorisation address carries "user:pass@", which the interface must refuse.
  control.post('/integrations/credentials-next', (c) => {
    standin.integrations.credentialsInNextUrl = true;
    return c.json({ ok: true });
  });

  control.post('/reset', (c) => {
    standin.reset();
    return c.json({ ok: true });
  });

  // Body: {version, notes?, pub_date?, payload (base64), signature: "valid" | "invalid"}: the release the
  // update manifest offers, its program served outside /api and signed with the stand-in's key.
  control.put('/update', async (c) => {
    const fields = await jsonBody(c);
    const text = (value: unknown, what: string) =>
      value === undefined ? '' : typeof value === 'string' ? value : refuse(400, `The ${what} must be text.`);
    if (typeof fields.version !== 'string' || !/^\d+\.\d+\.\d+([-+][\w.-]+)?$/.test(fields.version)) {
      refuse(400, 'Give the version as major.minor.patch.');
    }
    if (typeof fields.payload !== 'string' || !/^[A-Za-z0-9+/]*={0,2}$/.test(fields.payload)) {
      refuse(400, 'Give the payload as base64.');
    }
    if (fields.signature !== 'valid' && fields.signature !== 'invalid') {
      refuse(400, 'The signature is "valid" or "invalid".');
    }
    const release: UpdateRelease = {
      version: fields.version as string,
      notes: text(fields.notes, 'notes'),
      pub_date: text(fields.pub_date, 'date'),
      payload: Buffer.from(fields.payload as string, 'base64'),
      signature: fields.signature as UpdateRelease['signature'],
    };
    standin.updatePayload = release.payload;
    standin.updateManifest = standin.updateSigner.manifestFor(release, new URL(c.req.url).origin);
    return c.json({ manifest: standin.updateManifest });
  });

  // The public key of the release signatures, in the host's form.
  control.get('/update/key', (c) => c.json({ pubkey: standin.updateSigner.publicKeyForHost() }));

  control.get('/journal', (c) => {
    const since = Number.parseInt(c.req.query('since') ?? '0', 10) || 0;
    return c.json({ entries: standin.journal.list({ since, operation: c.req.query('operation') }) });
  });

  // Body: {title, source?, suggestions?, setup_recs?, email?}: a goal as the cloud would add it, announced.
  control.post('/goals', async (c) => {
    const fields = await jsonBody(c);
    return c.json(addGoal(standin, tenantFor(standin, fields).id, fields), 201);
  });

  // Body: {verb, args?, helper_name?, device_id?, email?}: announces a local action on the tenant stream.
  control.post('/local-actions', async (c) => {
    const fields = await jsonBody(c);
    if (typeof fields.verb !== 'string' || fields.verb === '') refuse(400, 'Name the verb.');
    return c.json(issueLocalAction(standin, tenantFor(standin, fields), { ...fields, verb: fields.verb }), 201);
  });

  // Body: {path, label, email?}: a folder registered for indexing on this machine, as the cloud would list it.
  control.post('/local-index/folders', async (c) => {
    const fields = await jsonBody(c);
    if (typeof fields.path !== 'string' || !fields.path.startsWith('/'))
      refuse(400, 'Give the folder as an absolute path.');
    if (typeof fields.label !== 'string') refuse(400, 'Give the folder a label.');
    const folder = standin
      .store(tenantFor(standin, fields).id)
      .create('/local-index/folders', { path: fields.path, label: fields.label });
    return c.json(folder, 201);
  });

  // Body: {summary, chars?, source?}: what every compaction bootstrap answers from now on.
  control.put('/compaction-bootstrap', async (c) => {
    const fields = await jsonBody(c);
    if (typeof fields.summary !== 'string') refuse(400, 'Give the summary as text.');
    const chars = fields.chars ?? fields.summary.length;
    if (typeof chars !== 'number' || !Number.isInteger(chars) || chars < 0) refuse(400, 'chars is a whole number.');
    const source = fields.source ?? 'summary';
    if (typeof source !== 'string') refuse(400, 'Give the source as text.');
    standin.compactionHandoff = { summary: fields.summary, chars, source };
    return c.json(standin.compactionHandoff);
  });

  // Body: {context?, delay_ms?}: what every turn context answers from now on, and how long it is held back.
  control.put('/turn-context', async (c) => {
    const fields = await jsonBody(c);
    const context = fields.context ?? {};
    if (!isRecord(context) || !Object.values(context).every((value) => typeof value === 'string'))
      refuse(400, 'Give the context as named texts.');
    const delayMs = fields.delay_ms ?? 0;
    if (typeof delayMs !== 'number' || !Number.isInteger(delayMs) || delayMs < 0 || delayMs > 60_000)
      refuse(400, 'delay_ms is a whole number of milliseconds, at most a minute.');
    standin.turnContext = { context: context as Record<string, string>, delayMs };
    return c.json({ context, delay_ms: delayMs });
  });

  // Body: {mode}: "greet" (the default), "silent" or "fail" for every first-message trigger from now on.
  control.put('/onboarding/first-message', async (c) => {
    const { mode } = await jsonBody(c);
    if (mode !== 'greet' && mode !== 'silent' && mode !== 'fail') refuse(400, 'The mode is greet, silent or fail.');
    standin.firstMessageMode = mode;
    return c.json({ mode });
  });

  // Body: {items?, collapsed?, dismissed_at?, email?}: the user's checklist changed as another device
  // would change it, announced as `onboarding_checklist_changed`.
  control.patch('/onboarding/checklist', async (c) => {
    const fields = await jsonBody(c);
    const user = standin.controlUser(fields.email) ?? refuse(404, 'No user has that email.');
    return c.json(changeChecklist(standin, user, fields));
  });

  control.get('/local-actions', (c) => c.json({ actions: [...standin.localActions.values()] }));

  // The mail the stand-in would have sent: confirmation codes, reset links, sign-in codes.
  control.get('/outbox', (c) => c.json({ mail: standin.outbox }));

  // Body: {email?, mfa?, email_verified?, password_set?, onboarding_complete?, billing_mode?,
  // inference_mode?, byo_key_set?, nav_scopes?, modules?, checkin_answered?, analytics_notice_shown?};
  // null clears nav_scopes or modules.
  control.patch('/user', async (c) => {
    const fields = await jsonBody(c);
    const user = standin.controlUser(fields.email) ?? refuse(404, 'No user has that email.');
    for (const key of USER_SWITCHES) {
      const value = fields[key];
      if (value === undefined) continue;
      if (key === 'mfa') {
        if (value !== 'off' && value !== 'required' && value !== 'setup_required') refuse(400, 'Unknown mfa mode.');
        user.mfa = value;
      } else if (typeof value !== 'boolean') {
        refuse(400, `The field ${key} must be true or false.`);
      } else if (key === 'email_verified') {
        user.emailVerified = value;
        if (!value) sendVerificationCode(standin, user);
      } else if (key === 'password_set') {
        user.passwordSet = value;
      } else {
        user.profile.onboarding_complete = value;
      }
    }
    for (const [key, allowed] of Object.entries(USER_MODES)) {
      const value = fields[key];
      if (value === undefined) continue;
      if (typeof value !== 'string' || !(allowed as readonly string[]).includes(value)) {
        refuse(400, `The field ${key} is one of ${allowed.join(', ')}.`);
      }
      user.profile[key] = value;
    }
    for (const [key, apply] of FEEDBACK_SWITCHES) {
      const value = fields[key];
      if (value === undefined) continue;
      if (typeof value !== 'boolean') refuse(400, `The field ${key} must be true or false.`);
      apply(user, value);
    }
    if (fields.byo_key_set !== undefined) {
      if (typeof fields.byo_key_set !== 'boolean') refuse(400, 'The field byo_key_set must be true or false.');
      user.profile.byo_key_set = fields.byo_key_set;
    }
    for (const [key, isItem] of USER_LISTS) {
      const value = fields[key];
      if (value === undefined) continue;
      if (value === null) {
        delete user.profile[key];
      } else if (Array.isArray(value) && value.every(isItem)) {
        user.profile[key] = value;
      } else {
        refuse(400, `The field ${key} must be a list or null.`);
      }
    }
    return c.json({ user: standin.publicUser(user) });
  });

  return control;
}
