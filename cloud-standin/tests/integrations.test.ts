// Integration sign-in: the catalogue, the authorisation address and page, and connections a test marks.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

describe('integrations', () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(async () => {
    await t.close();
  });

  it('answers an authorisation address to its own page outside /api, and lists what a test marked connected', async () => {
    expect(await t.api.integrations.catalog()).toEqual([
      { toolkit: 'gmail', name: 'Gmail' },
      { toolkit: 'slack', name: 'Slack' },
    ]);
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
    expect(await t.api.integrations.list()).toEqual([{ composio_toolkit: 'gmail', status: 'connected' }]);
  });

  it('puts credentials into the next address only, once asked', async () => {
    await t.control('/integrations/credentials-next', { method: 'POST' });
    const first = (await t.api.integrations.connect('slack')) as { auth_url: string };
    const second = (await t.api.integrations.connect('slack')) as { auth_url: string };
    expect(new URL(first.auth_url).username).toBe('user');
    expect(new URL(first.auth_url).password).toBe('pass');
    expect(new URL(second.auth_url).username).toBe('');
  });

  it('refuses a toolkit outside the catalogue', async () => {
    await expect(t.api.integrations.connect('nope')).rejects.toThrow();
    expect((await t.raw('/oauth/authorize?toolkit=nope')).status).toBe(404);
    expect((await t.control('/integrations/connected', { method: 'POST', body: { toolkit: 'nope' } })).status).toBe(
      400,
    );
  });
});
