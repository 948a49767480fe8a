// The content widgets' lists, each read once per mounted card. A failed read
// rejects, so a card can tell it from an empty list.
import { useId } from 'react';
import { useQuery } from '@tanstack/react-query';
import { api } from '../cloud/api';
import { connectionsOf } from '../cloud/integrations';
import { conversationItems } from '../schema-widget/conversations';

type Row = Readonly<Record<string, unknown>>;

const isRow = (value: unknown): value is Row => typeof value === 'object' && value !== null && !Array.isArray(value);
const text = (value: unknown): string => (typeof value === 'string' ? value : '');

/** The rows of a list answer, or of one wrapped under `field`. */
const rowsOf = (answer: unknown, field: string): Row[] => {
  const list = isRow(answer) ? answer[field] : answer;
  return Array.isArray(list) ? list.filter(isRow) : [];
};

export interface DocumentItem {
  readonly id: string;
  readonly title: string;
  readonly summary: string;
  readonly entryType: string;
}

export interface CompanionItem {
  readonly id: string;
  readonly name: string;
  readonly role: string;
  readonly color: string | null;
  readonly status: string;
}

export const documentItems = (answer: unknown): DocumentItem[] =>
  rowsOf(answer, 'entries').map((row) => ({
    id: text(row.id),
    title: text(row.title),
    summary: text(row.summary),
    entryType: text(row.entry_type),
  }));

export const companionItems = (answer: unknown): CompanionItem[] =>
  rowsOf(answer, 'helpers').map((row) => ({
    id: text(row.id),
    name: text(row.name),
    role: text(row.role).replace(/_/g, ' '),
    color: text(row.color) || null,
    status: text(row.status),
  }));

/** One read per mounted card: the key holds the card's own id, and nothing makes it stale. */
function useOnce<T>(name: string, read: () => Promise<T>) {
  const owner = useId();
  return useQuery({ queryKey: ['widgets', name, owner], queryFn: read, retry: false, staleTime: Infinity, gcTime: 0 });
}

export const useActiveConversationList = () =>
  useOnce('conversations', async () => conversationItems(await api.conversations.list<unknown>({ status: 'active' })));

export const useDocumentList = () =>
  useOnce('documents', async () => documentItems(await api.knowledge.list<unknown>({ limit: 20 })));

export const useCompanionList = () =>
  useOnce('companions', async () => companionItems(await api.helpers.list<unknown>()));

/** Whether `provider` has a connection; checked again when the provider changes or `attempt` grows. */
export function useIntegrationConnected(provider: string, attempt: number) {
  const owner = useId();
  return useQuery({
    queryKey: ['widgets', 'integration', owner, provider, attempt],
    queryFn: async () =>
      connectionsOf(await api.integrations.list<unknown>()).some(
        (row) => provider !== '' && row.provider === provider && row.status === 'connected',
      ),
    retry: false,
    staleTime: Infinity,
    gcTime: 0,
  });
}
