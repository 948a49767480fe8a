// How an inbound webhook's callers prove who they are, as stored in its
// `auth_config` and as sent back in `webhook_auth_config`; shared by the tools
// view's webhook dialog and the automation editor.

export type WebhookAuthKind = 'none' | 'basic' | 'header' | 'jwt';

export interface WebhookAuth {
  readonly kind: WebhookAuthKind;
  readonly username: string;
  readonly password: string;
  readonly headerName: string;
  readonly headerValue: string;
  readonly secret: string;
}

export const NO_WEBHOOK_AUTH: WebhookAuth = {
  kind: 'none',
  username: '',
  password: '',
  headerName: '',
  headerValue: '',
  secret: '',
};

const text = (value: unknown) => (value == null ? '' : String(value));

function configObject(value: unknown): Record<string, unknown> | undefined {
  let parsed = value;
  if (typeof value === 'string') {
    try {
      parsed = JSON.parse(value);
    } catch {
      return undefined;
    }
  }
  return parsed !== null && typeof parsed === 'object' && !Array.isArray(parsed)
    ? (parsed as Record<string, unknown>)
    : undefined;
}

/** A username wins over a header name, which wins over a secret; unreadable config is none. */
export function initialWebhookAuth(authConfig: unknown): WebhookAuth {
  const config = configObject(authConfig);
  if (!config) return NO_WEBHOOK_AUTH;
  if (config.username != null) {
    return { ...NO_WEBHOOK_AUTH, kind: 'basic', username: text(config.username), password: text(config.password) };
  }
  if (config.header_name != null) {
    return {
      ...NO_WEBHOOK_AUTH,
      kind: 'header',
      headerName: text(config.header_name),
      headerValue: text(config.header_value),
    };
  }
  if (config.secret != null) return { ...NO_WEBHOOK_AUTH, kind: 'jwt', secret: text(config.secret) };
  return NO_WEBHOOK_AUTH;
}

/** The JSON text of `webhook_auth_config`; none for "none". */
export function webhookAuthConfig(auth: WebhookAuth): string | undefined {
  switch (auth.kind) {
    case 'basic':
      return JSON.stringify({ username: auth.username, password: auth.password });
    case 'header':
      return JSON.stringify({ header_name: auth.headerName, header_value: auth.headerValue });
    case 'jwt':
      return JSON.stringify({ secret: auth.secret });
    case 'none':
      return undefined;
  }
}
