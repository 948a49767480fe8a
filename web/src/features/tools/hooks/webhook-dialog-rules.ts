// The inbound webhook dialog's rules: the authentication a stored webhook
// opens with, and the body handed to the view.
import type { WebhookIntegration } from '../../../lib/cloud/webhooks';
import { parsedObject } from './key-value';

export type WebhookAuthKind = 'none' | 'basic' | 'header' | 'jwt';
export type ResponseMode = 'immediate' | 'after_processing';
export const WEBHOOK_METHODS = ['POST', 'GET', 'PUT', 'PATCH', 'DELETE'] as const;

export interface WebhookAuth {
  readonly kind: WebhookAuthKind;
  readonly username: string;
  readonly password: string;
  readonly headerName: string;
  readonly headerValue: string;
  readonly secret: string;
}

export interface WebhookState {
  readonly name: string;
  readonly description: string;
  readonly method: string;
  readonly auth: WebhookAuth;
  readonly responseMode: ResponseMode;
}

const NO_AUTH: WebhookAuth = { kind: 'none', username: '', password: '', headerName: '', headerValue: '', secret: '' };
const text = (value: unknown) => (value == null ? '' : String(value));

/** A username wins over a header name, which wins over a secret; unreadable config is none. */
export function initialWebhookAuth(authConfig: unknown): WebhookAuth {
  const config = parsedObject(authConfig);
  if (!config) return NO_AUTH;
  if (config.username != null)
    return { ...NO_AUTH, kind: 'basic', username: text(config.username), password: text(config.password) };
  if (config.header_name != null) {
    return { ...NO_AUTH, kind: 'header', headerName: text(config.header_name), headerValue: text(config.header_value) };
  }
  if (config.secret != null) return { ...NO_AUTH, kind: 'jwt', secret: text(config.secret) };
  return NO_AUTH;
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

function authConfig(auth: WebhookAuth): Record<string, string> | null {
  switch (auth.kind) {
    case 'basic':
      return { username: auth.username, password: auth.password };
    case 'header':
      return { header_name: auth.headerName, header_value: auth.headerValue };
    case 'jwt':
      return { secret: auth.secret };
    case 'none':
      return null;
  }
}

/** The complete webhook body; "none" leaves both authentication fields out. */
export function webhookBody(state: WebhookState): WebhookBody {
  const config = authConfig(state.auth);
  return {
    name: state.name,
    description: state.description,
    direction: 'inbound',
    http_method: state.method,
    ...(config !== null &&
      state.auth.kind !== 'none' && {
        webhook_auth_type: state.auth.kind,
        webhook_auth_config: JSON.stringify(config),
      }),
    response_mode: state.responseMode,
  };
}
