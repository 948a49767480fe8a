// SMS threads and messages, and the rules that match numbers, filter threads
// and build recipient suggestions.
import { safeLinkHref } from '../../../lib/safe-links';

export interface SmsThread {
  readonly id: string;
  readonly contact_name?: string;
  readonly contact_phone: string;
  readonly ai_enabled: boolean;
  readonly last_message_at?: string;
}

export interface SmsMessage {
  readonly id: string;
  readonly direction: 'inbound' | 'outbound' | string;
  readonly body: string;
  readonly status: string;
  readonly sent_at: string;
  readonly media_urls: readonly string[];
}

export interface RecipientSuggestion {
  readonly id: string;
  readonly name: string;
  readonly phone: string;
  readonly email: string;
  /** "recent" for one of the user's own threads, else the contact's type. */
  readonly contact_type: string;
}

export interface Recipient {
  readonly number: string;
  readonly name: string;
}

/** The body that stands for a picture without text. */
export const MEDIA_ONLY_BODY = '(media)';

const digits = (text: string) => text.replace(/\D/g, '');

/** A number's digits, the last ten of them. */
export const phoneKey = (number: string) => digits(number).slice(-10);

// Fewer digits than a local number match far too much: "555" would open another person's thread.
const MIN_MATCH_DIGITS = 7;

/** Whether a stored phone is the number: its digits end with the number's key of at least seven digits. */
export function phoneMatches(stored: string, number: string): boolean {
  const key = phoneKey(number);
  return key.length >= MIN_MATCH_DIGITS && digits(stored).endsWith(key);
}

export const isPhoneLike = (text: string) => {
  const trimmed = text.trim();
  return trimmed.length >= 3 && /^[\d+\-() ]+$/.test(trimmed);
};

export const threadName = (thread: SmsThread) => thread.contact_name || thread.contact_phone;

export function filterThreads(threads: readonly SmsThread[], text: string): SmsThread[] {
  const needle = text.toLowerCase();
  return threads.filter((thread) => threadName(thread).toLowerCase().includes(needle));
}

export const RECENT_LIMIT = 5;

/** Up to five of the user's threads whose name holds the text (case ignored) or whose phone holds it. */
export function recentSuggestions(threads: readonly SmsThread[], text: string): RecipientSuggestion[] {
  const lower = text.toLowerCase();
  return threads
    .filter((t) => (t.contact_name ?? '').toLowerCase().includes(lower) || t.contact_phone.includes(text))
    .slice(0, RECENT_LIMIT)
    .map((t) => ({
      id: t.id,
      name: t.contact_name ?? '',
      phone: t.contact_phone,
      email: '',
      contact_type: 'recent',
    }));
}

/** The recent suggestions, then the contacts with a phone not already among them. */
export function mergeSuggestions(
  recent: readonly RecipientSuggestion[],
  contacts: readonly RecipientSuggestion[],
): RecipientSuggestion[] {
  const merged = [...recent];
  for (const contact of contacts) {
    if (!contact.phone) continue;
    if (merged.some((s) => phoneKey(s.phone) === phoneKey(contact.phone))) continue;
    merged.push(contact);
  }
  return merged;
}

/** The name for a typed number: a matching suggestion's, else a matching thread's, else none. */
export function nameForNumber(
  number: string,
  suggestions: readonly RecipientSuggestion[],
  threads: readonly SmsThread[],
): string {
  const suggested = suggestions.find((s) => s.phone && phoneMatches(s.phone, number));
  if (suggested) return suggested.name;
  return threads.find((t) => phoneMatches(t.contact_phone, number))?.contact_name ?? '';
}

export const threadFor = (threads: readonly SmsThread[], number: string) =>
  threads.find((t) => phoneMatches(t.contact_phone, number));

/** The picture addresses that may be shown: a web, mail, telephone or text-message address. */
export const shownMedia = (message: SmsMessage) => message.media_urls.filter((url) => safeLinkHref(url) !== null);

export const shownBody = (message: SmsMessage) => (message.body === MEDIA_ONLY_BODY ? '' : message.body);

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null;
const text = (value: unknown) => (typeof value === 'string' ? value : '');

export function threadsOf(answer: unknown): SmsThread[] {
  const list = isObject(answer) && Array.isArray(answer.threads) ? answer.threads : [];
  return list.filter(isObject).flatMap((t) =>
    typeof t.id === 'string'
      ? [
          {
            id: t.id,
            contact_name: text(t.contact_name) || undefined,
            contact_phone: text(t.contact_phone),
            ai_enabled: t.ai_enabled === true,
            last_message_at: text(t.last_message_at) || undefined,
          },
        ]
      : [],
  );
}

export function messagesOf(answer: unknown): SmsMessage[] {
  const list = isObject(answer) && Array.isArray(answer.messages) ? answer.messages : [];
  return list.filter(isObject).map((m, index) => ({
    id: text(m.id) || `m-${index}`,
    direction: text(m.direction),
    body: text(m.body),
    status: text(m.status),
    sent_at: text(m.sent_at),
    media_urls: Array.isArray(m.media_urls) ? m.media_urls.filter((u): u is string => typeof u === 'string') : [],
  }));
}

export function contactSuggestionsOf(answer: unknown): RecipientSuggestion[] {
  const list = isObject(answer) && Array.isArray(answer.contacts) ? answer.contacts : [];
  return list.filter(isObject).map((c) => ({
    id: text(c.id) || text(c.phone),
    name: text(c.name),
    phone: text(c.phone),
    email: text(c.email),
    contact_type: text(c.contact_type) || text(c.type),
  }));
}
