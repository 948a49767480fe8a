import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ApiError } from '../../web/src/lib/cloud/cloud-client';
import { openEventStream, type SseStream } from './support/sse';
import { startTestStandin, type TestStandin } from './support/standin';

const DEVICE = { device_id: '6a1f0c2e-7b3d-4e5f-9a8b-0c1d2e3f4a5b', name: 'This computer', platform: 'linux' };

describe('local actions', () => {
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

  async function openTenantStream(): Promise<SseStream> {
    stream = await openEventStream(t.api.conversations.tenantStreamUrl());
    return stream;
  }

  it('carries an action from announcement through claim to a result in the journal', async () => {
    await t.direct.localActions.register(DEVICE);
    const events = await openTenantStream();
    expect(events.status).toBe(200);

    const issued = await t.control('/local-actions', {
      body: { verb: 'list_apps', args: { include_hidden: false }, helper_name: 'Juno' },
    });
    expect(issued.status).toBe(201);
    expect(issued.body.delivered).toBe(1);

    const announcement = await events.next();
    expect(announcement?.event).toBe('local_action_request');
    const request = JSON.parse(announcement?.data ?? '{}');
    expect(request).toEqual({
      request_id: issued.body.request_id,
      device_id: DEVICE.device_id,
      handle: issued.body.handle,
    });

    const claimed = await t.direct.localActions.claim(request.handle);
    expect(claimed).toEqual({ verb: 'list_apps', args: { include_hidden: false }, helper_name: 'Juno' });

    const apps = [{ name: 'Files', bundle_id: 'org.example.files', pid: 42 }];
    await t.direct.localActions.result({ request_id: request.request_id, result: apps, error: null });

    const journal = await t.control('/journal?operation=localActions.result');
    expect(journal.body.entries).toHaveLength(1);
    expect(journal.body.entries[0]).toMatchObject({
      method: 'POST',
      status: 200,
      body: { request_id: request.request_id, result: apps, error: null },
    });
    const actions = await t.control('/local-actions');
    expect(actions.body.actions[0]).toMatchObject({ status: 'done', result: apps, error: null });
  });

  it('announces to the newest registered device unless the order names one', async () => {
    await t.direct.localActions.register({ ...DEVICE, device_id: 'older' });
    await t.direct.localActions.register(DEVICE);
    const events = await openTenantStream();
    await t.control('/local-actions', { body: { verb: 'watch_status' } });
    await t.control('/local-actions', { body: { verb: 'watch_status', device_id: 'older' } });
    const devices = [await events.next(), await events.next()].map((e) => JSON.parse(e?.data ?? '{}').device_id);
    expect(devices).toEqual([DEVICE.device_id, 'older']);
  });

  it('refuses an action order while no device is registered', async () => {
    const issued = await t.control('/local-actions', { body: { verb: 'list_apps' } });
    expect(issued.status).toBe(409);
  });

  describe('refusals', () => {
    let handle: string;
    let requestId: string;

    beforeEach(async () => {
      await t.direct.localActions.register(DEVICE);
      const issued = await t.control('/local-actions', { body: { verb: 'capture_screen' } });
      handle = issued.body.handle;
      requestId = issued.body.request_id;
    });

    async function statusOf(call: () => Promise<unknown>): Promise<number> {
      return call().then(
        () => 200,
        (error: unknown) => (error instanceof ApiError ? error.status : Promise.reject(error)),
      );
    }

    it.each([
      [
        'a second claim of the same handle',
        409,
        async (s: TestStandin, h: string) => {
          await s.direct.localActions.claim(h);
          return s.direct.localActions.claim(h);
        },
      ],
      ['a claim of an unknown handle', 404, (s: TestStandin) => s.direct.localActions.claim('no-such-handle')],
      ['a claim without a handle', 400, (s: TestStandin) => s.direct.localActions.claim('')],
    ])('%s answers %i', async (_label, status, call) => {
      expect(await statusOf(() => call(t, handle))).toBe(status);
    });

    it.each([
      ['before the claim', false, { error: null, result: 1 }, 409],
      ['with an error that is not text', true, { error: 7, result: null }, 400],
      ['without the result field', true, { error: 'x' }, 400],
    ])('a result %s is refused', async (_label, claimFirst, fields, status) => {
      if (claimFirst) await t.direct.localActions.claim(handle);
      const send = t.direct.localActions.result as unknown as (o: object) => Promise<unknown>;
      expect(await statusOf(() => send({ request_id: requestId, ...fields }))).toBe(status);
    });

    it('takes one result only', async () => {
      await t.direct.localActions.claim(handle);
      await t.direct.localActions.result({ request_id: requestId, result: null, error: 'Screen recording is off.' });
      expect(
        await statusOf(() => t.direct.localActions.result({ request_id: requestId, result: 1, error: null })),
      ).toBe(409);
    });

    it("keeps one tenant's actions from another's claims", async () => {
      const other = await t.api.auth.signup<{ jwt?: string }>({
        email: 'bea@elsewhere.test',
        password: 'a-long-password',
      });
      // Confirmed, so only the tenant line is what refuses.
      await t.control('/user', { method: 'PATCH', body: { email: 'bea@elsewhere.test', email_verified: true } });
      t.session.jwt = other.jwt ?? null;
      expect(await statusOf(() => t.direct.localActions.claim(handle))).toBe(404);
    });
  });
});

describe('machine access', () => {
  let t: TestStandin;

  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(() => t.close());

  it('switches access and per-companion access, marking explicit choices', async () => {
    await t.api.localMachine.setAccess(false);
    expect(await t.api.localMachine.getAccess()).toEqual({ enabled: false });

    const helperId = t.seed.tenants[0]?.collections?.['/helpers']?.[1]?.id ?? '';
    await t.api.localMachine.setCompanionAccess(helperId, false);
    const { companions } = await t.api.localMachine.listCompanions<{
      companions: Array<{ id: string; name: string }>;
    }>();
    expect(companions.find((c) => c.id === helperId)).toMatchObject({ allowed: false, explicit: true });
    expect(companions.find((c) => c.id === 'olvy')).toMatchObject({ allowed: true, explicit: false });
    expect(companions.some((c) => c.name === 'Scout')).toBe(false);
  });

  it('refuses a switch that is not true or false', async () => {
    const send = t.api.localMachine.setAccess as unknown as (v: unknown) => Promise<unknown>;
    await expect(send('yes')).rejects.toMatchObject({ status: 400 });
  });
});
