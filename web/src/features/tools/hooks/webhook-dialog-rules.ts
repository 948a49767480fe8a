// The inbound webhook dialog's rules: the state a stored webhook opens with,
// and the body handed to the view.
import {
  initialWebhookAuth,
  webhookAuthConfig,
  type WebhookAuth,
  type WebhookAuthKind,
} from '../../../lib/cloud/webhook-auth';
import type { WebhookIntegration } from '../../../lib/cloud/webhooks';

export { initialWebhookAuth, type WebhookAuth, type WebhookAuthKind };
export type ResponseMode = 'immediate' | 'after_processing';
export const WEBHOOK_METHODS = ['POST', 'GET', 'PUT', 'PATCH', 'DELETE'] as const;

export interface WebhookState {
  readonly name: string;
  readonly description: string;
  readonly method: string;
  readonly auth: WebhookAuth;
  readonly responseMode: ResponseMode;
}

export function initialWebhookState(item: WebhookIntegration | null): WebhookState {
  return {
    name: item?.name ?? '',
    description: item?.description ?? '',
    method: item?.http_method || 'POST',
    auth: initialWebhookAuth(item?.auth_config),
    responseMode: item?.response_mode === 'after_processing' ? 'after_processing' : 'immediate',
  };
}

export interface WebhookBody {
  readonly name: string;
  readonly description: string;
  readonly direction: 'inbound';
  readonly http_method: string;
  readonly webhook_auth_type?: Exclude<WebhookAuthKind, 'none'>;
  readonly webhook_auth_config?: string;
  readonly response_mode: ResponseMode;
}

/** The complete webhook body; "none" leaves both authentication fields out. */
export function webhookBody(state: WebhookState): WebhookBody {
  const config = webhookAuthConfig(state.auth);
  return {
    name: state.name,
    description: state.description,
    direction: 'inbound',
    http_method: state.method,
    ...(config !== undefined &&
      state.auth.kind !== 'none' && { webhook_auth_type: state.auth.kind, webhook_auth_config: config }),
    response_mode: state.responseMode,
  };
}
