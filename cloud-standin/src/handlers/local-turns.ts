// Turns run on the user's own Claude Code tool: the turn context a companion's
// turn starts from (held back as long as the control interface says), the
// messages of such a turn stored in its conversation, the text streamed back
// for a turn the cloud asked for, and the outcome of a background job.
import { randomUUID } from 'node:crypto';
import { isRecord, objectBody, ok, refuse } from '../http';
import { callerOf, type CallContext, type HandlerTable } from './types';

export interface TurnContextScript {
  /** Named context texts, in the order the cloud sends them. */
  readonly context: Readonly<Record<string, string>>;
  readonly delayMs: number;
}

export const DEFAULT_TURN_CONTEXT: TurnContextScript = { context: {}, delayMs: 0 };

const messagesPath = (conversationId: string) => `/conversations/${conversationId}/messages`;

function conversation(call: CallContext, id: unknown) {
  const { tenant } = callerOf(call);
  const store = call.standin.store(tenant.id);
  if (typeof id !== 'string' || id === '') refuse(400, 'Name the conversation.');
  return { store, found: store.get('/conversations', id) ?? refuse(404, 'No such conversation.') };
}

const optionalText = (body: Record<string, unknown>, field: string) => {
  const value = body[field];
  if (value !== undefined && typeof value !== 'string') refuse(400, `The field ${field} must be text.`);
  return value;
};

async function turnContext(call: CallContext) {
  const { tenant } = callerOf(call);
  if (!call.standin.store(tenant.id).get('/helpers', call.params.helperId ?? '')) refuse(404, 'No such record.');
  const script = call.standin.turnContext;
  if (script.delayMs > 0) await call.standin.sleep(script.delayMs);
  return ok(script.context);
}

function persist(call: CallContext) {
  const body = objectBody(call.body);
  const { store, found } = conversation(call, body.conversation_id);
  const messageId = optionalText(body, 'message_id');
  if (!messageId) refuse(400, 'Name the message.');
  const userContent = optionalText(body, 'user_content') ?? '';
  const reply = optionalText(body, 'assistant_response') ?? '';
  const helperName = optionalText(body, 'helper_name');
  if (body.continuing !== undefined && body.continuing !== true) refuse(400, 'continuing is only ever true.');
  if (body.extra_data !== undefined && !isRecord(body.extra_data)) refuse(400, 'extra_data is an object.');
  const sentAt = new Date(call.standin.now()).toISOString();
  const common = { content_type: 'text', channel: 'web', sent_at: sentAt };
  // One call carries the user's message or one segment of the reply.
  if (userContent !== '') {
    store.put(messagesPath(found.id), {
      ...common,
      id: `${messageId}-user`,
      direction: 'inbound',
      content: userContent,
    });
  }
  if (reply !== '') {
    store.put(messagesPath(found.id), {
      ...common,
      id: messageId,
      direction: 'outbound',
      content: reply,
      ...(helperName ? { helper_name: helperName } : {}),
    });
  }
  return ok({ ok: true });
}

function stream(call: CallContext) {
  conversation(call, call.params.conversationId);
  const body = objectBody(call.body);
  const messageId = optionalText(body, 'message_id');
  if (!messageId) refuse(400, 'Name the message.');
  if (typeof body.delta === 'string') return ok({ ok: true });
  if (body.commit === true) {
    if (typeof body.text !== 'string') refuse(400, 'A commit carries its text.');
    return ok({ ok: true, new_message_id: `byo-seg-${randomUUID()}` });
  }
  if (body.done === true) {
    if (typeof body.full_text !== 'string') refuse(400, 'The end carries the full text.');
    optionalText(body, 'dispatch_task_id');
    return ok({ ok: true });
  }
  return refuse(400, 'Send a delta, a commit or the end.');
}

function backgroundResult(call: CallContext) {
  callerOf(call);
  const body = objectBody(call.body);
  const taskId = optionalText(body, 'task_id');
  if (!taskId) refuse(400, 'Name the task.');
  const result = optionalText(body, 'result_text');
  const error = optionalText(body, 'error');
  if ((result === undefined) === (error === undefined)) refuse(400, 'Send the result or the error.');
  return ok({ ok: true });
}

export const localTurnHandlers: HandlerTable = {
  'byoSub.turnContext': { handle: turnContext },
  'byoSub.persist': { handle: persist },
  'conversations.byoSubStream': { handle: stream },
  'byoSubBackground.result': { handle: backgroundResult },
};
