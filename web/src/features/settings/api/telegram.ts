// The user's Telegram connections, one per companion, and the companions that
// can still get one. The cloud's contract carries the keys in the query, so no
// request address of these calls is ever logged or put into a report.
import { useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { helpersFrom, type Helper } from '../../../lib/cloud/helpers';

export interface TelegramConnection {
  readonly id: string;
  readonly helper_id: string;
  readonly helper_name: string;
  readonly bot_username: string;
  readonly status: string;
  readonly chat_id_verified: boolean;
  readonly last_message_at: string | null;
}

export interface PhoneConnections {
  readonly connections: readonly TelegramConnection[];
  /** Companions without a connection, bots left out. */
  readonly connectable: readonly Helper[];
}

export const TELEGRAM_KEY = ['telegram', 'connections'] as const;

const STATUS_WORDS: Readonly<Record<string, string>> = {
  active: 'Active',
  paused: 'Paused',
  error: 'Needs attention',
  pending_setup: 'Finishing setup',
  awaiting_verification: 'Waiting for your first message',
};

/** The status as the user reads it; one this build does not know is shown as it comes. */
export const statusWord = (status: string): string =>
  Object.hasOwn(STATUS_WORDS, status) ? STATUS_WORDS[status]! : status;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

async function loadConnections(): Promise<PhoneConnections> {
  const [answer, helpers] = await Promise.all([api.telegramBots.list<unknown>(), api.helpers.list<unknown>()]);
  const bots = isRecord(answer) && Array.isArray(answer.bots) ? answer.bots.filter(isRecord) : [];
  const connections = bots as unknown as TelegramConnection[];
  const taken = new Set(connections.map((connection) => connection.helper_id));
  const connectable = helpersFrom(helpers).filter((helper) => helper.agent_type !== 'bot' && !taken.has(helper.id));
  return { connections, connectable };
}

export const usePhoneConnections = () =>
  useQuery({ queryKey: TELEGRAM_KEY, queryFn: loadConnections, retry: false, staleTime: 0 });

export interface TestAnswer {
  readonly status?: string;
  readonly message?: string;
}
