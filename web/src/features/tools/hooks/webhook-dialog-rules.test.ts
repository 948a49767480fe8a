// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { initialWebhookAuth, initialWebhookState, webhookBody, type WebhookAuth } from './webhook-dialog-rules';

const none: WebhookAuth = { kind: 'none', username: '', password: '', headerName: '', headerValue: '', secret: '' };

describe('the webhook dialog', () => {
  it.each<[unknown, Partial<WebhookAuth>]>([
    [
      { username: 'u', password: 'p', header_name: 'X-H' },
      { kind: 'basic', username: 'u', password: 'p' },
    ],
    ['{"header_name":"X-H","header_value":"v"}', { kind: 'header', headerName: 'X-H', headerValue: 'v' }],
    [{ secret: 's' }, { kind: 'jwt', secret: 's' }],
    ['{not json', {}],
    [{}, {}],
    [null, {}],
  ])('opens auth_config %j as %o', (config, expected) => {
    expect(initialWebhookAuth(config)).toEqual({ ...none, ...expected });
  });

  it('hands over a webhook with auth "None" without either authentication field', () => {
    const body = webhookBody({ ...initialWebhookState(null), name: 'Inbox' });
    expect(body).toEqual({
      name: 'Inbox',
      description: '',
      direction: 'inbound',
      http_method: 'POST',
      response_mode: 'immediate',
    });
    expect('webhook_auth_type' in body).toBe(false);
    expect('webhook_auth_config' in body).toBe(false);
  });

  it.each<[WebhookAuth, object]>([
    [
      { ...none, kind: 'basic', username: 'u', password: 'p' },
      { username: 'u', password: 'p' },
    ],
    [
      { ...none, kind: 'header', headerName: 'X-H', headerValue: 'v' },
      { header_name: 'X-H', header_value: 'v' },
    ],
    [{ ...none, kind: 'jwt', secret: 's' }, { secret: 's' }],
  ])('sends %o as its type and a JSON text of its config', (auth, config) => {
    const body = webhookBody({ ...initialWebhookState(null), name: 'Inbox', auth });
    expect(body.webhook_auth_type).toBe(auth.kind);
    expect(JSON.parse(body.webhook_auth_config ?? '')).toEqual(config);
  });
});
