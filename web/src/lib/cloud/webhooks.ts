// The account's webhook integrations, read by the tools view and the automation
// editor alike, and the address external services post an inbound webhook to.
import { api } from './api';
import { BASE_URL } from './cloud-client';

/** Both views' cache entries: a webhook write marks both stale. */
export const webhookKeys = { all: ['webhooks'], inbound: ['webhooks-inbound'] } as const;

export interface WebhookIntegration {
  readonly id: string;
  readonly name: string;
  readonly description?: string | null;
  readonly direction?: string;
  readonly http_method?: string | null;
  readonly status?: string;
  readonly auth_config?: unknown;
  readonly response_mode?: string | null;
  readonly url_pattern?: string | null;
  readonly headers?: unknown;
  readonly query_params?: unknown;
  readonly body_template?: unknown;
}

/** The list out of either answer shape (an array, or `{webhooks: [...]}`); anything else is none. */
export function webhookList(answer: unknown): WebhookIntegration[] {
  const items = Array.isArray(answer)
    ? answer
    : answer !== null && typeof answer === 'object' && Array.isArray((answer as { webhooks?: unknown }).webhooks)
      ? (answer as { webhooks: unknown[] }).webhooks
      : [];
  return items.filter(
    (item): item is WebhookIntegration =>
      item !== null && typeof item === 'object' && typeof (item as { id?: unknown }).id === 'string',
  );
}

export async function fetchWebhooks(): Promise<WebhookIntegration[]> {
  return webhookList(await api.webhooks.list<unknown>());
}

/** The address the cloud receives an inbound webhook's calls on. */
export function inboundWebhookUrl(id: string): string {
  return `${BASE_URL}/api/webhooks/incoming/${id}`;
}
