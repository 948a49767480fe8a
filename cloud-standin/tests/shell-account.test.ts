import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { decodeClaims } from '../../web/src/lib/cloud/session-token';
import { startTestStandin, type TestStandin } from './support/standin';

describe('the account fields the signed-in page reads', () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(() => t.close());

  const profile = async () => (await t.api.user.getProfile<{ user: Record<string, unknown> }>()).user;

  it('answers no modules until some are set, then those of the caller', async () => {
    expect(await t.direct.modules.manifest()).toEqual({ modules: [] });
    const modules = [{ id: 'pm', nav_items: [{ nav_id: 'pm-leases', label: 'Leases', icon: 'FileText' }] }];
    expect((await t.control('/user', { method: 'PATCH', body: { modules } })).status).toBe(200);
    expect(await t.direct.modules.manifest()).toEqual({ modules });
    // Another account's modules are its own.
    await t.control('/user', { method: 'PATCH', body: { email: 'grace@acme.test', modules: [] } });
    expect(await t.direct.modules.manifest()).toEqual({ modules });
  });

  it.each([
    ['byo_key_set', true, { byo_key_set: true }],
    ['billing_mode', 'byo', { billing_mode: 'byo' }],
    ['nav_scopes', ['world', 'settings'], { nav_scopes: ['world', 'settings'] }],
    ['modules', [{ nav_items: [] }], { modules: [{ nav_items: [] }] }],
  ])('sets %s on the profile', async (field, value, expected) => {
    expect((await t.control('/user', { method: 'PATCH', body: { [field]: value } })).status).toBe(200);
    expect(await profile()).toMatchObject(expected);
  });

  it('clears a list with null', async () => {
    await t.control('/user', { method: 'PATCH', body: { nav_scopes: ['world'] } });
    await t.control('/user', { method: 'PATCH', body: { nav_scopes: null } });
    expect(await profile()).not.toHaveProperty('nav_scopes');
  });

  it.each([
    ['byo_key_set', 'yes'],
    ['billing_mode', 'free'],
    ['nav_scopes', 'world'],
    ['nav_scopes', ['world', 3]],
    ['modules', [['x']]],
    ['modules', {}],
  ])('refuses %s = %j and keeps the profile', async (field, value) => {
    const before = await profile();
    expect((await t.control('/user', { method: 'PATCH', body: { [field]: value } })).status).toBe(400);
    expect(await profile()).toEqual(before);
  });
});

describe('the business account', () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin();
  });
  afterEach(() => t.close());

  it('signs in to the "Acme Works" workspace with a business token', async () => {
    const answer = await t.api.auth.login({ email: 'grace@acme.test', password: 'standin-grace-2030', device_id: 'd' });
    expect(decodeClaims(answer.jwt)).toMatchObject({ tenant_type: 'business', org_slug: 'acme' });
    expect(answer.user).toMatchObject({ tenant_type: 'business', org_branding: { org_name: 'Acme Works' } });
    expect(await t.api.auth.getBranding('acme')).toMatchObject({ org_name: 'Acme Works' });
  });
});
