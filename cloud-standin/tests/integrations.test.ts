// Integrations: the catalogue, the authorisation address and page, connections
// marked by a test or made with a key, their removal, and the stream's notes.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { openEventStream, type SseStream } from './support/sse';
import { startTestStandin, type TestStandin } from './support/standin';

describe('integrations', () => {
  let t: TestStandin;
  let stream: SseStream | undefined;
  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(async () => {
    stream?.close();
    stream = undefined;
    await t.close();
  });

  const nextEvent = async () => {
    const next = await stream!.next();
    return { event: next?.event, data: JSON.parse(next!.data) as unknown };
  };

  it('answers the catalogue as toolkits with ids, names, tags and sign-in schemes', async () => {
    const { toolkits } = (await t.api.integrations.catalog()) as { toolkits: Record<string, unknown>[] };
    expect(toolkits.map((toolkit) => toolkit.id)).toEqual([
      'gmail',
      'slack',
      'github',
      'bitbucket',
      'notion',
      'telegram',
      'acme_widgets',
      'stockr',
      'keyvault',
    ]);
    expect(toolkits.find((toolkit) => toolkit.id === 'acme_widgets')).toMatchObject({
      name: 'Acme Widgets',
      description: 'Does things. And more.',
      categories: ['Widgets'],
    });
    expect(toolkits.find((toolkit) => toolkit.id === 'notion')?.categories).toEqual(['Productivity ']);
  });

  it('answers an authorisation address to its own page outside /api, and lists what a test marked connected', async () => {
    stream = await openEventStream(t.api.conversations.tenantStreamUrl());
    const { auth_url } = (await t.api.integrations.connect('gmail')) as { auth_url: string };
    const address = new URL(auth_url);
    expect(address.pathname).toBe('/oauth/authorize');
    expect(address.username).toBe('');
    const page = await t.raw(address.pathname + address.search);
    expect(page.status).toBe(200);
    expect(await page.text()).toContain('Authorize Gmail');
    expect(await t.api.integrations.list()).toEqual([]);
    expect((await t.control('/integrations/connected', { method: 'POST', body: { toolkit: 'gmail' } })).status).toBe(
      200,
    );
    expect(await t.api.integrations.list()).toEqual([
      {
        id: expect.any(String),
        composio_toolkit: 'gmail',
        provider: 'gmail',
        status: 'connected',
        connected_at: expect.any(String),
      },
    ]);
    expect(await nextEvent()).toEqual({
      event: 'integration_connected',
      data: expect.objectContaining({ provider: 'gmail' }),
    });
  });

  it('asks for a key for a key toolkit, refuses the key "wrong" and connects with another', async () => {
    stream = await openEventStream(t.api.conversations.tenantStreamUrl());
    expect(await t.api.integrations.connect('keyvault')).toEqual({ needs_api_key: true });
    await expect(t.api.integrations.connectWithApiKey('keyvault', 'wrong')).rejects.toMatchObject({
      status: 400,
      detail: 'That API key was not accepted.',
    });
    expect(await t.api.integrations.list()).toEqual([]);
    await t.api.integrations.connectWithApiKey('keyvault', 'kv-1');
    expect(await t.api.integrations.list()).toMatchObject([{ composio_toolkit: 'keyvault', status: 'connected' }]);
    expect(await nextEvent()).toMatchObject({ event: 'integration_connected', data: { provider: 'keyvault' } });
  });

  it('removes one connection on disconnect and announces it; a second disconnect is refused', async () => {
    await t.control('/integrations/connected', { method: 'POST', body: { toolkit: 'gmail' } });
    await t.control('/integrations/connected', { method: 'POST', body: { toolkit: 'slack' } });
    stream = await openEventStream(t.api.conversations.tenantStreamUrl());
    await t.api.integrations.disconnect('gmail');
    expect(await t.api.integrations.list()).toMatchObject([{ composio_toolkit: 'slack' }]);
    expect(await nextEvent()).toMatchObject({ event: 'integration_disconnected', data: { provider: 'gmail' } });
    await expect(t.api.integrations.disconnect('gmail')).rejects.toMatchObject({ status: 404 });
  });

  it('puts credentials into the next address only, once asked', async () => {
    await t.control('/integrations/credentials-next', { method: 'POST' });
    const first = (await t.api.integrations.connect('slack')) as { auth_url: string };
    const second = (await t.api.integrations.connect('slack')) as { auth_url: string };
    expect(new URL(first.auth_url).username).toBe('user');
    expect(new URL(first.auth_url).password).toBe('pass');
    expect(new URL(second.auth_url).username).toBe('');
  });

  it('answers the address a test gave, once', async () => {
    await t.control('/integrations/auth-url-next', { method: 'POST', body: { auth_url: 'javascript:alert(1)' } });
    expect(await t.api.integrations.connect('gmail')).toEqual({ auth_url: 'javascript:alert(1)' });
    const after = (await t.api.integrations.connect('gmail')) as { auth_url: string };
    expect(new URL(after.auth_url).pathname).toBe('/oauth/authorize');
  });

  it('refuses a toolkit outside the catalogue', async () => {
    await expect(t.api.integrations.connect('nope')).rejects.toThrow();
    expect((await t.raw('/oauth/authorize?toolkit=nope')).status).toBe(404);
    expect((await t.control('/integrations/connected', { method: 'POST', body: { toolkit: 'nope' } })).status).toBe(
      400,
    );
  });
});
