import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

describe('the next upload, as the control interface sets it', () => {
  let t: TestStandin;

  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(async () => {
    await t.close();
  });

  const upload = () => {
    const form = new FormData();
    form.append('file', new File(['hello'], 'notes.txt', { type: 'text/plain' }));
    form.append('local_path', '/home/user/VeziRA/notes.txt');
    return t.raw('/api/files/upload', {
      method: 'POST',
      headers: { Authorization: `Bearer ${t.session.jwt}` },
      body: form,
    });
  };
  const journal = async () =>
    (await t.control('/journal?operation=files.upload')).body.entries as Array<Record<string, unknown>>;
  const storedFiles = async () => ((await t.api.files.list()) as unknown[]).length;

  it.each([
    ['413 with an empty body', { status: 413 }, 413, ''],
    ['413 with a detail', { status: 413, detail: 'Over the limit' }, 413, '{"detail":"Over the limit"}'],
    ['500 with a JSON detail', { status: 500, detail: 'Quota reached' }, 500, '{"detail":"Quota reached"}'],
    ['500 with an empty body', { status: 500 }, 500, ''],
  ])('refuses only the next upload: %s', async (_label, answer, status, body) => {
    const before = await storedFiles();
    expect((await t.control('/files/upload-next', { body: answer })).status).toBe(200);
    const refused = await upload();
    expect(refused.status).toBe(status);
    expect(await refused.text()).toBe(body);
    expect(await storedFiles()).toBe(before);

    const stored = await upload();
    expect(stored.status).toBe(201);
    expect(await stored.json()).toMatchObject({
      name: 'notes.txt',
      size_bytes: 5,
      local_path: '/home/user/VeziRA/notes.txt',
    });
    expect((await journal()).map((entry) => entry.status)).toEqual([status, 201]);
    expect((await journal())[0]).toMatchObject({
      body: { file: { name: 'notes.txt', size: 5 }, local_path: '/home/user/VeziRA/notes.txt' },
    });
  });

  it('stores the next upload again after 201 replaces a refusal', async () => {
    await t.control('/files/upload-next', { body: { status: 500 } });
    await t.control('/files/upload-next', { body: { status: 201 } });
    expect((await upload()).status).toBe(201);
  });

  it.each([
    ['another status', { status: 404 }],
    ['no status', {}],
    ['a detail that is not text', { status: 500, detail: 5 }],
    ['a detail for a stored upload', { status: 201, detail: 'no' }],
  ])('refuses a setting with %s', async (_label, body) => {
    expect((await t.control('/files/upload-next', { body })).status).toBe(400);
    expect((await upload()).status).toBe(201);
  });

  it('forgets a set refusal on reset', async () => {
    await t.control('/files/upload-next', { body: { status: 413 } });
    await t.control('/reset', { body: {} });
    await t.signIn();
    expect((await upload()).status).toBe(201);
  });
});
