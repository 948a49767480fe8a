// The inbound webhooks automations are linked to, and saving the linked one.
import { queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { fetchWebhooks, webhookKeys, type WebhookIntegration } from '../../../lib/cloud/webhooks';

export const inboundWebhooksQuery = () =>
  queryOptions({
    queryKey: webhookKeys.inbound,
    queryFn: async () => (await fetchWebhooks()).filter((hook) => hook.direction === 'inbound'),
    staleTime: 30_000,
  });

export const useInboundWebhooks = () => useQuery(inboundWebhooksQuery());

export type WebhookFields = Readonly<Record<string, unknown>>;

/** Creates or updates the linked webhook; answers its id. Both webhook lists are marked stale after. */
export function useSaveLinkedWebhook() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: async ({ id, body }: { id: string | null; body: WebhookFields }): Promise<string> => {
      const saved =
        id === null
          ? await api.webhooks.create<WebhookIntegration>({ ...body })
          : await api.webhooks.update<WebhookIntegration>(id, { ...body });
      const savedId = (saved as { id?: unknown } | null)?.id;
      return typeof savedId === 'string' ? savedId : (id ?? '');
    },
    onSettled: () =>
      Promise.all([
        client.invalidateQueries({ queryKey: webhookKeys.inbound }),
        client.invalidateQueries({ queryKey: webhookKeys.all }),
      ]),
    // The editor says nothing of a failed webhook save but the console line; the user saves again.
    onError: (error) => console.error('Failed to save webhook:', error),
  });
}
