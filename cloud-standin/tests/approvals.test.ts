import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { openEventStream, type SseStream } from './support/sse';
import { startTestStandin, type TestStandin } from './support/standin';

describe('tool approvals', () => {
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

  const journal = async () =>
    (await t.control('/journal?operation=toolApprovals.answer')).body.entries as Array<Record<string, unknown>>;

  it.each([true, false])('journals an answer of %s and announces it resolved', async (approved) => {
    stream = await openEventStream(t.api.conversations.tenantStreamUrl());
    expect(await t.direct.toolApprovals.answer('ap-7', approved)).toEqual({ approval_id: 'ap-7', approved });
    const next = await stream.next();
    expect(next?.event).toBe('tool_approval_resolved');
    expect(JSON.parse(next!.data)).toEqual({ approval_id: 'ap-7', approved });
    expect(await journal()).toMatchObject([
      { method: 'POST', path: '/tool-approvals/ap-7', body: { approved }, status: 200 },
    ]);
  });

  it('fails only the next answer after the control request, announcing nothing', async () => {
    expect((await t.control('/tool-approvals/fail-next', { body: {} })).status).toBe(200);
    await expect(t.direct.toolApprovals.answer('ap-1', true)).rejects.toMatchObject({ status: 500 });
    stream = await openEventStream(t.api.conversations.tenantStreamUrl());
    await t.direct.toolApprovals.answer('ap-1', true);
    const next = await stream.next();
    expect(JSON.parse(next!.data)).toEqual({ approval_id: 'ap-1', approved: true });
    expect((await journal()).map((entry) => entry.status)).toEqual([500, 200]);
  });

  it.each([[{}], [{ approved: 'yes' }]])('refuses the body %j', async (body) => {
    const answer = await t.raw('/api/tool-approvals/ap-2', {
      method: 'POST',
      headers: { Authorization: `Bearer ${t.session.jwt}`, 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    expect(answer.status).toBe(400);
  });

  it('wants a signed-in caller', async () => {
    const answer = await t.raw('/api/tool-approvals/ap-3', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ approved: true }),
    });
    expect(answer.status).toBe(401);
  });
});
