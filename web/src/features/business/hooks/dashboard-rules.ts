// The home dashboard's action items: the calls that left something to do and
// the text threads with unread messages, in that order.
import { businessPalette as colors, palette, withAlpha } from '../../../lib/kit';
import type { NavigateDetail } from '../../../lib/page/navigate';

type Raw = Record<string, unknown>;
const isRaw = (value: unknown): value is Raw => typeof value === 'object' && value !== null && !Array.isArray(value);
const text = (value: unknown) => (typeof value === 'string' ? value : '');

export interface CallRecord {
  readonly id: string;
  readonly contact_name: string;
  readonly from_number: string;
  readonly started_at: string;
  readonly is_test: boolean;
  readonly transcript_summary: string;
  readonly caller_type: string;
  readonly sentiment: string;
  readonly action_items: string[];
}

export interface SmsThread {
  readonly id: string;
  readonly contact_name: string;
  readonly contact_phone: string;
  readonly last_message_at: string;
  readonly unread_count: number;
}

const listIn = (answer: unknown, field: string): Raw[] => {
  const list = isRaw(answer) ? answer[field] : undefined;
  return Array.isArray(list) ? list.filter(isRaw) : [];
};

export function readCalls(answer: unknown): CallRecord[] {
  return listIn(answer, 'calls').map((c) => {
    const analysis = isRaw(c.call_analysis) ? c.call_analysis : {};
    const items = Array.isArray(analysis.action_items) ? analysis.action_items : [];
    return {
      id: text(c.id),
      contact_name: text(c.contact_name),
      from_number: text(c.from_number),
      started_at: text(c.started_at),
      is_test: c.is_test === true,
      transcript_summary: text(c.transcript_summary),
      caller_type: text(analysis.caller_type),
      sentiment: text(analysis.sentiment),
      action_items: items.filter((item): item is string => typeof item === 'string'),
    };
  });
}

export function readThreads(answer: unknown): SmsThread[] {
  return listIn(answer, 'threads').map((t) => ({
    id: text(t.id),
    contact_name: text(t.contact_name),
    contact_phone: text(t.contact_phone),
    last_message_at: text(t.last_message_at),
    unread_count: typeof t.unread_count === 'number' ? t.unread_count : 0,
  }));
}

/** The host names of the page when the desktop shell serves it. */
const LOOPBACK_HOSTS = new Set(['localhost', '127.0.0.1']);

/** Test calls are listed only where the desktop shell serves the page. */
export const visibleCalls = (calls: readonly CallRecord[], hostname: string) =>
  LOOPBACK_HOSTS.has(hostname) ? [...calls] : calls.filter((call) => !call.is_test);

export interface ActionItem {
  readonly id: string;
  readonly type: string;
  readonly sentiment: string;
  readonly source: 'call' | 'sms';
  readonly name: string;
  readonly summary: string;
  readonly actions: readonly string[];
  readonly time: string;
  readonly phone: string;
  readonly navigate: NavigateDetail;
}

export function actionItems(calls: readonly CallRecord[], threads: readonly SmsThread[]): ActionItem[] {
  const fromCalls = calls
    .filter((call) => call.action_items.length > 0)
    .map((call): ActionItem => ({
      id: call.id,
      type: call.caller_type || 'unknown',
      sentiment: call.sentiment || 'neutral',
      source: 'call',
      name: call.contact_name || call.from_number || 'Unknown',
      summary: call.transcript_summary,
      actions: call.action_items,
      time: call.started_at,
      phone: call.from_number,
      navigate: { nav: 'communications', commsTab: 'phone', commsCallId: call.id },
    }));
  const fromThreads = threads
    .filter((thread) => thread.unread_count > 0)
    .map((thread): ActionItem => ({
      id: thread.id,
      type: 'message',
      sentiment: 'neutral',
      source: 'sms',
      name: thread.contact_name || thread.contact_phone,
      summary: `${thread.unread_count} unread message${thread.unread_count > 1 ? 's' : ''}`,
      actions: ['Review and respond to messages'],
      time: thread.last_message_at,
      phone: thread.contact_phone,
      navigate: {
        nav: 'communications',
        commsTab: 'sms',
        commsNumber: thread.contact_phone,
        commsName: thread.contact_name,
      },
    }));
  return [...fromCalls, ...fromThreads];
}

export const SHOWN_ACTION_ITEMS = 12;

export interface SentimentLook {
  readonly color: string;
  readonly background?: string;
  readonly border?: string;
}

export function sentimentLook(sentiment: string): SentimentLook {
  if (sentiment === 'frustrated' || sentiment === 'negative' || sentiment === 'urgent') {
    return {
      color: colors.red,
      background: withAlpha(colors.red, 0.12),
      border: sentiment === 'negative' ? undefined : withAlpha(colors.red, 0.45),
    };
  }
  if (sentiment === 'positive') return { color: colors.green, background: withAlpha(colors.green, 0.12) };
  return { color: palette.secondary };
}

const TIME = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit' });

/** "Mar 5, 2:07 PM"; empty without a time. */
export function itemTime(iso: string): string {
  if (!iso) return '';
  const at = new Date(iso);
  return Number.isNaN(at.getTime()) ? '' : TIME.format(at);
}

/** What the panel says when a read failed; null when both arrived. */
export function readFailure(callsFailed: boolean, threadsFailed: boolean): string | null {
  if (callsFailed && threadsFailed) return "Couldn't load calls and messages.";
  if (callsFailed) return "Couldn't load calls.";
  if (threadsFailed) return "Couldn't load messages.";
  return null;
}
