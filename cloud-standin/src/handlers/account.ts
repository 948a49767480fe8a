// The account pane's calls: per-seat usage, the invite link, the privacy
// consents, signing out every device, deleting the account, and each user's
// Telegram connections. The connection keys go in the query, as the cloud's
// contract has them; the journal masks them by name and nothing here keeps them.
import { randomUUID } from 'node:crypto';
import { noContent, ok, refuse } from '../http';
import type { Standin, User } from '../state';
import { callerOf, type CallContext, type HandlerTable } from './types';

export interface TelegramConnection {
  readonly id: string;
  readonly helper_id: string;
  readonly helper_name: string;
  readonly bot_username: string;
  status: string;
  chat_id_verified: boolean;
  readonly last_message_at: string | null;
}

export interface PrivacyConsent {
  tier3_personalization: boolean;
  tier4_adaptive_learning: boolean;
  ccpa_opt_out: boolean;
}

export interface AccountBook {
  readonly telegram: TelegramConnection[];
  consent: PrivacyConsent;
}

export interface TelegramTestAnswer {
  readonly status: string;
  readonly message: string;
}

export const TEST_SENT: TelegramTestAnswer = { status: 'test_sent', message: 'Test message sent.' };

// Digits, a colon, then at least 30 letters, digits, "_" or "-": the form of a @BotFather key.
const BOT_KEY = /^\d{5,12}:[A-Za-z0-9_-]{30,}$/;
const CHAT_ID = /^-?\d{1,20}$/;
const SETTABLE_STATUSES = new Set(['active', 'paused']);
const CONSENT_KEYS = ['tier3_personalization', 'tier4_adaptive_learning', 'ccpa_opt_out'] as const;

export function accountBook(standin: Standin, user: User): AccountBook {
  let book = standin.accountBooks.get(user.id);
  if (!book) {
    book = {
      telegram: [],
      consent: {
        tier3_personalization: true,
        tier4_adaptive_learning: true,
        ccpa_opt_out: user.feedback.saleShareOptOut,
      },
    };
    standin.accountBooks.set(user.id, book);
  }
  return book;
}

const bookOf = (call: CallContext) => accountBook(call.standin, callerOf(call).user);

function connectionOf(call: CallContext): TelegramConnection {
  return bookOf(call).telegram.find((bot) => bot.id === call.params.botId) ?? refuse(404, 'No such connection.');
}

function botKey(value: string | null): string {
  if (value === null || !BOT_KEY.test(value)) refuse(400, "That key doesn't look like one from @BotFather.");
  return value;
}

function addConnection(call: CallContext) {
  const { tenant } = callerOf(call);
  const book = bookOf(call);
  const helperId = call.query.get('helper_id') ?? '';
  botKey(call.query.get('bot_token'));
  const chatId = call.query.get('chat_id');
  if (chatId !== null && !CHAT_ID.test(chatId)) refuse(400, 'The chat ID is a number.');
  const helper = call.standin.store(tenant.id).get('/helpers', helperId);
  if (!helper || helper.agent_type === 'bot') refuse(404, 'No such companion.');
  if (book.telegram.some((bot) => bot.helper_id === helperId)) refuse(409, 'That companion already has a connection.');
  const name = String(helper.name);
  const connection: TelegramConnection = {
    id: randomUUID(),
    helper_id: helperId,
    helper_name: name,
    bot_username: `${name.toLowerCase().replace(/[^a-z0-9]+/g, '_')}_olvy_bot`,
    status: chatId === null ? 'awaiting_verification' : 'active',
    chat_id_verified: chatId !== null,
    last_message_at: null,
  };
  book.telegram.push(connection);
  return ok(connection, 201);
}

function removeConnection(call: CallContext) {
  const connection = connectionOf(call);
  const bots = bookOf(call).telegram;
  bots.splice(bots.indexOf(connection), 1);
  return noContent;
}

function updateConnection(call: CallContext) {
  const connection = connectionOf(call);
  const status = call.query.get('status');
  if (status === null || !SETTABLE_STATUSES.has(status)) refuse(400, 'The status is active or paused.');
  connection.status = status;
  return ok(connection);
}

function rotateKey(call: CallContext) {
  const connection = connectionOf(call);
  botKey(call.query.get('new_token'));
  return ok(connection);
}

function testConnection(call: CallContext) {
  connectionOf(call);
  const answer = call.standin.nextTelegramTest ?? TEST_SENT;
  call.standin.nextTelegramTest = null;
  return ok(answer);
}

function updateConsent(call: CallContext) {
  const { user } = callerOf(call);
  const book = bookOf(call);
  const fields = call.body;
  if (typeof fields !== 'object' || fields === null || Array.isArray(fields)) refuse(400, 'Send a JSON object.');
  const entries = Object.entries(fields);
  for (const [key, value] of entries) {
    if (!(CONSENT_KEYS as readonly string[]).includes(key)) refuse(400, `Unknown field: ${key}.`);
    if (typeof value !== 'boolean') refuse(400, `${key} is true or false.`);
  }
  for (const [key, value] of entries) book.consent[key as keyof PrivacyConsent] = value as boolean;
  // The opt-out is the same veto the analytics consent reads.
  user.feedback.saleShareOptOut = book.consent.ccpa_opt_out;
  return ok(book.consent);
}

// Seven days of tokens per seat: every member of the caller's tenant, in a fixed order.
const SEAT_TOKENS = [1_234_567, 15_400, 999];

function usage(call: CallContext) {
  const { user, tenant } = callerOf(call);
  const seats = [...call.standin.users.values()].filter((member) => member.tenantId === tenant.id);
  return ok({
    billing_mode: user.profile.billing_mode ?? 'standard',
    inference_mode: user.profile.inference_mode ?? 'all_api',
    seat_breakdown: seats.map((member, index) => ({
      user_id: member.id,
      user_name: typeof member.profile.name === 'string' ? member.profile.name : member.email,
      total_tokens: SEAT_TOKENS[index % SEAT_TOKENS.length],
    })),
  });
}

function invite(call: CallContext) {
  const { user } = callerOf(call);
  return ok({
    invite_url: `https://olvy.test/join/${user.id.slice(0, 8)}`,
    signup_count: 3,
    earned_credits: 1500.4,
  });
}

function revokeAllDevices(call: CallContext) {
  call.standin.tokens.revokeUser(callerOf(call).user.id);
  return ok({ ok: true });
}

function deleteAccount(call: CallContext) {
  const { user } = callerOf(call);
  call.standin.tokens.revokeUser(user.id);
  call.standin.accountBooks.delete(user.id);
  call.standin.users.delete(user.id);
  return ok({ ok: true });
}

export const accountHandlers: HandlerTable = {
  'telegramBots.list': { handle: (call) => ok({ bots: bookOf(call).telegram }) },
  'telegramBots.add': { handle: addConnection },
  'telegramBots.remove': { handle: removeConnection },
  'telegramBots.update': { handle: updateConnection },
  'telegramBots.test': { handle: testConnection },
  'telegramBots.rotateToken': { handle: rotateKey },
  'user.getUsage': { handle: usage },
  'user.getConsent': { handle: (call) => ok(bookOf(call).consent) },
  'user.updateConsent': { handle: updateConsent },
  'referral.myInvite': { handle: invite },
  'auth.revokeAllDevices': { handle: revokeAllDevices },
  'user.deleteAccount': { handle: deleteAccount },
};
