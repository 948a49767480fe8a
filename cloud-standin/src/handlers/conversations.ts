// Conversations as the chat uses them: the newest messages of a conversation,
// a sent message answered with a reply streamed on the tenant stream, and a
// reply stopped on request.
import { objectBody, ok, refuse, textField } from '../http';
import { streamKey, type ReplyScript, type Standin, type Tenant } from '../state';
import type { StoredRecord } from '../store';
import { callerOf, type CallContext, type HandlerTable } from './types';

export const DEFAULT_REPLY: ReplyScript = {
  text: 'Here is what I found: the stand-in answers every message with this reply.',
  chunkSize: 12,
  pauseMs: 40,
};

const messagesPath = (conversationId: string) => `/conversations/${conversationId}/messages`;

function conversationOf(call: CallContext): { tenant: Tenant; conversation: StoredRecord } {
  const { tenant } = callerOf(call);
  const conversation = call.standin.store(tenant.id).get('/conversations', call.params.conversationId ?? '');
  return { tenant, conversation: conversation ?? refuse(404, 'No such conversation.') };
}

function listMessages(call: CallContext) {
  const { tenant } = callerOf(call);
  const limit = Number.parseInt(call.query.get('limit') ?? '50', 10);
  // Kept in the order they were written, which is the order they were sent.
  const all = call.standin.store(tenant.id).list(messagesPath(call.params.conversationId ?? ''));
  return ok(Number.isFinite(limit) && limit > 0 ? all.slice(-limit) : all);
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

// Written after the answer to the send, as the cloud does: start, the text in chunks, end.
async function streamReply(standin: Standin, tenant: Tenant, conversation: StoredRecord, script: ReplyScript) {
  const store = standin.store(tenant.id);
  const helper = store.get('/helpers', String(conversation.primary_helper_id ?? ''));
  const helperName = typeof helper?.name === 'string' ? helper.name : 'Olvy';
  const key = streamKey(tenant.id, 'tenant');
  const messageId = crypto.randomUUID();
  const reply = { cancelled: false };
  standin.repliesInProgress.set(conversation.id, reply);
  try {
    standin.hub.publish(key, 'message_start', { helper_name: helperName, message_id: messageId });
    for (let at = 0; at < script.text.length; at += script.chunkSize) {
      await sleep(at === 0 ? (script.firstPauseMs ?? script.pauseMs) : script.pauseMs);
      if (reply.cancelled) return;
      standin.hub.publish(key, 'message_delta', {
        helper_name: helperName,
        delta: script.text.slice(at, at + script.chunkSize),
      });
    }
    await sleep(script.pauseMs);
    if (reply.cancelled) return;
    store.put(messagesPath(conversation.id), {
      id: messageId,
      direction: 'outbound',
      content: script.text,
      content_type: 'text',
      channel: 'web',
      helper_name: helperName,
      sent_at: new Date(standin.now()).toISOString(),
    });
    standin.hub.publish(key, 'message_end', { helper_name: helperName, message_id: messageId, full_text: script.text });
  } finally {
    if (standin.repliesInProgress.get(conversation.id) === reply) standin.repliesInProgress.delete(conversation.id);
  }
}

// A message sent while a reply is streaming is answered after it, as the cloud
// takes a conversation's messages one at a time.
function queueReply(standin: Standin, tenant: Tenant, conversation: StoredRecord, script: ReplyScript) {
  const resets = standin.resets;
  const before = standin.replyQueues.get(conversation.id) ?? Promise.resolve();
  const turn = before.then(() =>
    standin.resets === resets ? streamReply(standin, tenant, conversation, script) : undefined,
  );
  standin.replyQueues.set(conversation.id, turn);
  void turn.finally(() => {
    if (standin.replyQueues.get(conversation.id) === turn) standin.replyQueues.delete(conversation.id);
  });
}

function sendMessage(call: CallContext) {
  const { tenant, conversation } = conversationOf(call);
  const body = objectBody(call.body);
  const content = textField(body, 'content');
  const stored = call.standin.store(tenant.id).create(messagesPath(conversation.id), {
    direction: 'inbound',
    content,
    content_type: typeof body.content_type === 'string' ? body.content_type : 'text',
    channel: 'web',
    sent_at: new Date(call.standin.now()).toISOString(),
    ...(Array.isArray(body.attachments) ? { attachments: body.attachments } : {}),
  });
  const script = call.standin.nextReply ?? DEFAULT_REPLY;
  call.standin.nextReply = null;
  queueReply(call.standin, tenant, conversation, script);
  return ok(stored, 201);
}

function cancel(call: CallContext) {
  const { conversation } = conversationOf(call);
  const reply = call.standin.repliesInProgress.get(conversation.id);
  if (reply) reply.cancelled = true;
  return ok({ cancelled: reply !== undefined });
}

function createConversation(call: CallContext) {
  const { tenant } = callerOf(call);
  const body = call.body === undefined ? {} : objectBody(call.body);
  return ok(call.standin.store(tenant.id).create('/conversations', { status: 'active', channel: 'web', ...body }), 201);
}

export const conversationHandlers: HandlerTable = {
  'conversations.create': { handle: createConversation },
  'conversations.listMessages': { handle: listMessages },
  'conversations.sendMessage': { handle: sendMessage },
  'conversations.cancel': { handle: cancel },
  'conversations.saveToolTrail': { handle: () => ok({ ok: true }) },
};
