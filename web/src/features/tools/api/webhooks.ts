// The account's webhook integrations (inbound webhooks and HTTP request tools)
// and every change to them. A change marks the automation editor's inbound
// list stale too, so an automation never opens with an old webhook.
import { queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { fetchWebhooks } from '../../../lib/cloud/webhooks';
import { toolsKeys } from './keys';

export const webhooksQuery = () =>
  queryOptions({ queryKey: toolsKeys.webhooks, queryFn: fetchWebhooks, staleTime: 15_000 });

export const useWebhooks = () => useQuery(webhooksQuery());

function useRefreshing<V>(action: string, call: (variables: V) => Promise<unknown>) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: call,
    onSuccess: () =>
      Promise.all([
        client.invalidateQueries({ queryKey: toolsKeys.webhooks }),
        client.invalidateQueries({ queryKey: toolsKeys.webhooksInbound }),
      ]),
    meta: { action },
  });
}

export const useCreateWebhook = () =>
  useRefreshing('create the webhook', (body: object) => api.webhooks.create({ ...body }));

export const useUpdateWebhook = () =>
  useRefreshing('save the webhook', ({ id, body }: { id: string; body: object }) =>
    api.webhooks.update(id, { ...body }),
  );

export const useDeleteWebhook = () => useRefreshing('delete the webhook', (id: string) => api.webhooks.remove(id));
