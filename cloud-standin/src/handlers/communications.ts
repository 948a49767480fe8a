// The organization's phone line and SMS number, per tenant. The companions on
// them: the business tenant's phone agent "Leasing Line", none for the personal
// tenant; a change stores the partial agent over what is there. The business
// tenant's call log and SMS threads. No telephony or voice provider is behind
// any of it: the voice token is empty, so no voice client ever starts.
import { isRecord, objectBody, ok, refuse } from '../http';
import { formFile } from './files';
import type { TenantStore } from '../store';
import { callerOf, type CallContext, type HandlerTable } from './types';

const CONFIG_PATH = '/communications/agent-config';
const CHANNELS = new Set(['phone', 'sms']);

const PROPERTIES = Array.from({ length: 20 }, (_, index) => ({
  property_id: `prop-${String(index + 1).padStart(2, '0')}`,
  name: `Harbour Lofts ${index + 1}`,
  address: `${100 + index} Harbour Street`,
  status: 'active',
}));

function startingConfig(type: string): Record<string, unknown> {
  if (type !== 'business') return { all_properties: [], marketed_property_ids: [] };
  const ids = PROPERTIES.map((property) => property.property_id);
  return {
    phone: {
      name: 'Leasing Line',
      persona: 'You answer the leasing line: warm, brief, and you book viewings.',
      config: { emergency_transfer_number: '+16015550000', phone_voice_id: null, marketed_property_ids: ids },
    },
    all_properties: PROPERTIES,
    marketed_property_ids: ids,
  };
}

function configOf(store: TenantStore, type: string): Record<string, unknown> {
  const kept = store.document(CONFIG_PATH);
  if (isRecord(kept)) return kept;
  const fresh = startingConfig(type);
  store.setDocument(CONFIG_PATH, fresh);
  return fresh;
}

function read(call: CallContext) {
  const { tenant } = callerOf(call);
  return ok(configOf(call.standin.store(tenant.id), tenant.type));
}

function update(call: CallContext) {
  const { tenant } = callerOf(call);
  const channel = call.params.channel ?? '';
  if (!CHANNELS.has(channel)) refuse(404, 'The channel is "phone" or "sms".');
  if (!isRecord(call.body)) refuse(400, 'The request body must be a JSON object.');
  const store = call.standin.store(tenant.id);
  const config = configOf(store, tenant.type);
  const agent = isRecord(config[channel]) ? config[channel] : {};
  const { config: settings, ...fields } = call.body;
  const merged = {
    ...agent,
    ...fields,
    config: { ...(isRecord(agent.config) ? agent.config : {}), ...(isRecord(settings) ? settings : {}) },
  };
  store.setDocument(CONFIG_PATH, { ...config, [channel]: merged });
  return ok(merged);
}

/** Where the recordings' bytes are served, outside /api. */
export const CALL_RECORDING_PATH = '/call-recordings';

// 0.4 s of silence: 16-bit mono PCM at 8 kHz in a WAV container.
export const RECORDING_WAV: Buffer = (() => {
  const samples = 3200;
  const data = samples * 2;
  const wav = Buffer.alloc(44 + data);
  wav.write('RIFF', 0, 'ascii');
  wav.writeUInt32LE(36 + data, 4);
  wav.write('WAVEfmt ', 8, 'ascii');
  wav.writeUInt32LE(16, 16);
  wav.writeUInt16LE(1, 20);
  wav.writeUInt16LE(1, 22);
  wav.writeUInt32LE(8000, 24);
  wav.writeUInt32LE(16000, 28);
  wav.writeUInt16LE(2, 32);
  wav.writeUInt16LE(16, 34);
  wav.write('data', 36, 'ascii');
  wav.writeUInt32LE(data, 40);
  return wav;
})();

const HOUR_MS = 3_600_000;

function businessCalls(now: number): Record<string, unknown>[] {
  const at = (hoursAgo: number) => new Date(now - hoursAgo * HOUR_MS).toISOString();
  return [
    {
      id: 'call-elm',
      contact_name: 'Elm Prospect',
      from_number: '+16015551234',
      direction: 'inbound',
      duration_seconds: 125,
      status: 'completed',
      started_at: at(2),
      is_test: false,
      has_recording: true,
      transcript_summary: 'Asked about 12 Elm St and booked a viewing for Friday.',
      call_analysis: {
        caller_type: 'prospect',
        sentiment: 'positive',
        property_mentioned: '12 Elm St',
        contact_name: 'Elm Prospect',
        action_items: ['Confirm the Friday viewing', 'Send the application link'],
      },
      transcript: [
        'AGENT:   Hello, thanks for calling the leasing line.',
        'CALLER: Hi, is 12 Elm St still available?',
        '',
        'AGENT:   It is. Would Friday suit you for a viewing?',
        'CALLER: Friday works.',
      ].join('\n'),
    },
    {
      id: 'call-unknown',
      from_number: '+13125550555',
      direction: 'outbound',
      duration_seconds: 0,
      status: 'no-answer',
      started_at: at(5),
      is_test: false,
      has_recording: false,
    },
    {
      id: 'call-test',
      contact_name: 'Test Caller',
      from_number: '+15125550100',
      direction: 'inbound',
      duration_seconds: 42,
      status: 'completed',
      started_at: at(26),
      is_test: true,
      has_recording: false,
      call_analysis: { caller_type: 'test', sentiment: 'neutral', action_items: ['Tune the greeting'] },
    },
  ];
}

export const SMS_PATH = '/communications/sms';

interface SmsThreadRecord {
  id: string;
  contact_name?: string;
  contact_phone: string;
  ai_enabled: boolean;
  unread_count: number;
  last_message_at: string;
}

interface SmsMessageRecord {
  id: string;
  direction: 'inbound' | 'outbound';
  body: string;
  status: string;
  sent_at: string;
  media_urls: string[];
}

interface SmsBook {
  threads: SmsThreadRecord[];
  messages: Record<string, SmsMessageRecord[]>;
  nextId: number;
}

function businessSms(now: number): SmsBook {
  const at = (minutesAgo: number) => new Date(now - minutesAgo * 60_000).toISOString();
  const message = (
    id: string,
    direction: 'inbound' | 'outbound',
    body: string,
    minutesAgo: number,
    media: string[] = [],
  ) => ({
    id,
    direction,
    body,
    status: direction === 'inbound' ? 'received' : 'delivered',
    sent_at: at(minutesAgo),
    media_urls: media,
  });
  return {
    threads: [
      {
        id: 'thread-elm',
        contact_name: 'Elm Prospect',
        contact_phone: '+16015551234',
        ai_enabled: true,
        unread_count: 2,
        last_message_at: at(5),
      },
      {
        id: 'thread-oak',
        contact_name: 'Oak Tenant',
        contact_phone: '+13125550555',
        ai_enabled: false,
        unread_count: 1,
        last_message_at: at(90),
      },
      {
        id: 'thread-vendor',
        contact_name: 'Vendor Desk',
        contact_phone: '+15125550100',
        ai_enabled: false,
        unread_count: 0,
        last_message_at: at(600),
      },
    ],
    messages: {
      'thread-elm': [
        message('sms-elm-1', 'inbound', 'Is 12 Elm St still available?', 30),
        message('sms-elm-2', 'outbound', 'Yes — want to see it Friday?', 25),
        message('sms-elm-3', 'inbound', '(media)', 10, ['https://images.example.com/12-elm-front.jpg']),
        // An address the page must not show: only web, mail, telephone and text-message addresses are.
        message('sms-elm-4', 'inbound', 'See attached', 5, ['javascript:alert(1)']),
      ],
      'thread-oak': [message('sms-oak-1', 'inbound', 'The kitchen tap is dripping again.', 90)],
      'thread-vendor': [message('sms-vendor-1', 'outbound', 'Can you come by Tuesday?', 600)],
    },
    nextId: 1,
  };
}

/** The tenant's SMS threads and messages, laid down at the first use and kept until a reset. */
function smsOf(call: CallContext): { book: SmsBook; save: () => void } {
  const { tenant } = callerOf(call);
  const store = call.standin.store(tenant.id);
  let book = store.document(SMS_PATH) as SmsBook | undefined;
  if (!isRecord(book)) {
    book = tenant.type === 'business' ? businessSms(call.standin.now()) : { threads: [], messages: {}, nextId: 1 };
    store.setDocument(SMS_PATH, book);
  }
  const kept = book;
  return { book: kept, save: () => store.setDocument(SMS_PATH, kept) };
}

export const SMS_SEND_DELAY_MS = 500;

const sentMessage = (call: CallContext, book: SmsBook, body: string, media: string[]): SmsMessageRecord => ({
  id: `sms-sent-${book.nextId++}`,
  direction: 'outbound',
  body,
  status: 'sent',
  sent_at: call.standin.stamp(),
  media_urls: media,
});

function smsThreads(call: CallContext) {
  return ok({ threads: smsOf(call).book.threads });
}

function smsMessages(call: CallContext) {
  const { book } = smsOf(call);
  const id = call.params.threadId ?? '';
  if (!book.threads.some((thread) => thread.id === id)) refuse(404, 'No such thread.');
  return ok({ messages: book.messages[id] ?? [] });
}

async function smsSend(call: CallContext) {
  const body = objectBody(call.body);
  const { book, save } = smsOf(call);
  const thread = book.threads.find((entry) => entry.id === body.thread_id);
  if (!thread) refuse(404, 'No such thread.');
  const text = typeof body.body === 'string' ? body.body : '';
  const media = typeof body.media_url === 'string' && body.media_url !== '' ? [body.media_url] : [];
  if (text === '' && media.length === 0) refuse(400, 'A message needs a body or a picture.');
  await call.standin.sleep(SMS_SEND_DELAY_MS);
  const sent = sentMessage(call, book, text || '(media)', media);
  book.messages[thread.id] = [...(book.messages[thread.id] ?? []), sent];
  thread.last_message_at = sent.sent_at;
  save();
  return ok({ message: sent });
}

async function smsSendNew(call: CallContext) {
  const body = objectBody(call.body);
  const to = typeof body.to_number === 'string' ? body.to_number.trim() : '';
  const text = typeof body.body === 'string' ? body.body : '';
  if (!/^\+?[\d\s()-]{3,}$/.test(to)) refuse(400, 'to_number must be a phone number.');
  if (text.trim() === '') refuse(400, 'The message body is needed.');
  const { book, save } = smsOf(call);
  await call.standin.sleep(SMS_SEND_DELAY_MS);
  const digits = to.replace(/\D/g, '');
  let thread = book.threads.find((entry) => entry.contact_phone.replace(/\D/g, '') === digits);
  if (!thread) {
    const name = typeof body.contact_name === 'string' && body.contact_name !== '' ? body.contact_name : undefined;
    thread = {
      id: `thread-new-${book.nextId++}`,
      contact_name: name,
      contact_phone: to,
      ai_enabled: false,
      unread_count: 0,
      last_message_at: '',
    };
    book.threads.unshift(thread);
  }
  const sent = sentMessage(call, book, text, []);
  book.messages[thread.id] = [...(book.messages[thread.id] ?? []), sent];
  thread.last_message_at = sent.sent_at;
  save();
  return ok({ thread_id: thread.id, message: sent });
}

function smsSetAi(call: CallContext) {
  const enabled = objectBody(call.body).ai_enabled;
  if (typeof enabled !== 'boolean') refuse(400, 'ai_enabled must be true or false.');
  const { book, save } = smsOf(call);
  const thread = book.threads.find((entry) => entry.id === call.params.threadId);
  if (!thread) refuse(404, 'No such thread.');
  thread.ai_enabled = enabled;
  save();
  return ok({ id: thread.id, ai_enabled: enabled });
}

async function uploadSmsMedia(call: CallContext) {
  callerOf(call);
  const file = formFile(call, 'file');
  if (!file.type.startsWith('image/')) refuse(400, 'Only pictures can be sent.');
  const { book, save } = smsOf(call);
  const name = `sms-${book.nextId++}${file.type === 'image/png' ? '.png' : '.jpg'}`;
  save();
  return ok({ url: `https://media.example.com/sms/${name}` });
}

export const CALLS_PATH = '/communications/calls';

/** The tenant's call log, laid down at its first read and kept until a reset. */
function callsOf(call: CallContext): Record<string, unknown>[] {
  const { tenant } = callerOf(call);
  const store = call.standin.store(tenant.id);
  const kept = store.document(CALLS_PATH);
  if (Array.isArray(kept)) return kept.filter(isRecord);
  const fresh = tenant.type === 'business' ? businessCalls(call.standin.now()) : [];
  store.setDocument(CALLS_PATH, fresh);
  return fresh;
}

function calls(call: CallContext) {
  const all = callsOf(call);
  const limit = Number.parseInt(call.query.get('limit') ?? '', 10);
  return ok({ calls: Number.isInteger(limit) && limit >= 0 ? all.slice(0, limit) : all });
}

function recording(call: CallContext) {
  const id = call.params.callId ?? '';
  const found = callsOf(call).find((entry) => entry.id === id);
  if (!found?.has_recording) refuse(404, 'This call has no recording.');
  const origin = new URL(call.hono.req.url).origin;
  return ok({ url: `${origin}${CALL_RECORDING_PATH}/${encodeURIComponent(id)}.wav` });
}

export const SMS_TEST_DELAY_MS = 300;

async function smsTest(call: CallContext) {
  callerOf(call);
  const body = objectBody(call.body).body;
  if (typeof body !== 'string' || body.trim() === '') refuse(400, 'The message body is needed.');
  await call.standin.sleep(SMS_TEST_DELAY_MS);
  return ok({ response: `Thanks — the agent got: ${body}` });
}

function clearSmsTest(call: CallContext) {
  callerOf(call);
  return ok({ ok: true });
}

export const communicationHandlers: HandlerTable = {
  'agentConfig.get': { handle: read },
  'agentConfig.update': { handle: update },
  // The stand-in has no voice service behind it: no token, so no voice client starts.
  'communications.voiceToken': { handle: (call) => (callerOf(call), ok({})) },
  'communications.calls': { handle: calls },
  'communications.recording': { handle: recording },
  'communications.smsThreads': { handle: smsThreads },
  'communications.smsMessages': { handle: smsMessages },
  'communications.smsSend': { handle: smsSend },
  'communications.smsSendNew': { handle: smsSendNew },
  'communications.smsSetAi': { handle: smsSetAi },
  'communications.uploadSmsMedia': { handle: uploadSmsMedia },
  'communications.smsTest': { handle: smsTest },
  'communications.clearSmsTest': { handle: clearSmsTest },
};
