// The knowledge base mirrored in the workspace folder, in the real window
// against the cloud stand-in: what the cloud changes shows up on disk, what
// the user edits on disk goes back to the cloud once, and folder changes act
// on the right folder.
import assert from 'node:assert/strict';
import { access, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { journalOf } from '../lib/cloud.mjs';
import { signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { cloudOrigin, sleep, until } from '../lib/system.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const streamStatus =
  "return document.querySelector('[data-stream-status]')?.getAttribute('data-stream-status') ?? null";
// The host does not report its own writes for 3 s; a person edits a file later than that.
const AFTER_HOST_WRITE_MS = 3_500;

const exists = (path) =>
  access(path).then(
    () => true,
    () => false,
  );

describe('the knowledge mirror', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const knowledge = (...parts) => join(system.home, 'VeziRA', 'workspace', 'knowledge', ...parts);
  const journal = journalOf(system);

  // The same account on another device, as the cloud's other clients change it.
  let jwt;
  async function cloud(method, path, body) {
    const response = await fetch(`${cloudOrigin}/api${path}`, {
      method,
      headers: { 'Content-Type': 'application/json', ...(jwt ? { Authorization: `Bearer ${jwt}` } : {}) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${text}`);
    return text ? JSON.parse(text) : null;
  }

  const fileWith = (path, text) =>
    until(
      `${path} holding "${text}"`,
      async () => (await readFile(path, 'utf8').catch(() => '')).includes(text),
      20_000,
    );

  let projects;
  let plans;
  let launch;

  it('signs in, puts the knowledge base and the skill packs on disk', async () => {
    await signInThroughPage(driver, user);
    await until(
      'the connected stream',
      async () => ((await driver.executeScript(streamStatus)) === 'connected' ? true : null),
      20_000,
    );
    // The seeded entries, one in the folder "Home", one without a folder.
    await fileWith(knowledge('Home', 'Coffee order.md'), 'Flat white, oat milk.');
    await fileWith(knowledge('Morning routine.md'), 'Run at 7');
    await until(
      'the seeded skill pack',
      () => exists(join(system.home, 'VeziRA', 'workspace', 'skills', 'weather-desk')),
      20_000,
    );
    jwt = (await cloud('POST', '/auth/login', { ...user, device_id: 'e2e-other-device' })).jwt;
    assert.ok(jwt, 'the other device is signed in');
  });

  it('writes an entry made in the cloud into its folder chain', async () => {
    projects = await cloud('POST', '/knowledge/folders', { name: 'Projects', parent_folder_id: null });
    plans = await cloud('POST', '/knowledge/folders', { name: 'Plans', parent_folder_id: projects.id });
    launch = await cloud('POST', '/knowledge', { title: 'Launch plan', content: 'Ship in May.', folder_id: plans.id });
    const path = knowledge('Projects', 'Plans', 'Launch plan.md');
    await fileWith(path, 'Ship in May.');
    assert.match(await readFile(path, 'utf8'), new RegExp(`^---\\nid: "${launch.id}"\\n`));
  });

  it('sends an edit made on disk to the cloud once', async () => {
    const path = knowledge('Projects', 'Plans', 'Launch plan.md');
    await sleep(AFTER_HOST_WRITE_MS);
    await journal.mark();
    const text = await readFile(path, 'utf8');
    await writeFile(path, text.replace('Ship in May.', 'Ship in June, after the review.'));
    await journal.until('knowledge.update');
    // Long enough for the cloud's announcement of the change to come back and be written.
    await sleep(5_000);
    const updates = await journal.entries('knowledge.update');
    assert.deepEqual(
      updates.map((e) => [e.method, e.path, e.body]),
      [['PATCH', `/knowledge/${launch.id}`, { content: 'Ship in June, after the review.', title: 'Launch plan' }]],
    );
    assert.equal((await cloud('GET', `/knowledge/${launch.id}`)).content, 'Ship in June, after the review.');
  });

  it('rewrites the file for a change made in the cloud, and sends nothing back', async () => {
    await sleep(AFTER_HOST_WRITE_MS);
    await cloud('PATCH', `/knowledge/${launch.id}`, { content: 'Ship in July.' });
    await journal.mark();
    await fileWith(knowledge('Projects', 'Plans', 'Launch plan.md'), 'Ship in July.');
    await sleep(5_000);
    assert.deepEqual(await journal.entries('knowledge.update'), []);
  });

  it('moves the entries of a folder deleted in the cloud to the top, deleting none of them', async () => {
    const archive = await cloud('POST', '/knowledge/folders', { name: 'Archive', parent_folder_id: null });
    const old = await cloud('POST', '/knowledge', {
      title: 'Old note',
      content: 'Kept for later.',
      folder_id: archive.id,
    });
    await fileWith(knowledge('Archive', 'Old note.md'), 'Kept for later.');
    await journal.mark();
    await cloud('DELETE', `/knowledge/folders/${archive.id}`);
    await fileWith(knowledge('Old note.md'), 'Kept for later.');
    await until('the folder gone from disk', async () => !(await exists(knowledge('Archive'))), 20_000);
    // Past the host's quiet time and its cooldowns: any report of the removed files would have been acted on.
    await sleep(AFTER_HOST_WRITE_MS + 1_000);
    assert.deepEqual(await journal.entries('knowledge.delete'), []);
    assert.equal((await cloud('GET', `/knowledge/${old.id}`)).folder_id, null);
  });

  it('renames the nested folder, not a top-level folder of the same name', async () => {
    const topPlans = await cloud('POST', '/knowledge/folders', { name: 'Plans', parent_folder_id: null });
    await cloud('POST', '/knowledge', { title: 'Top note', content: 'Not a project.', folder_id: topPlans.id });
    await fileWith(knowledge('Plans', 'Top note.md'), 'Not a project.');
    await journal.mark();
    await cloud('PATCH', `/knowledge/folders/${plans.id}`, { name: 'Roadmap' });
    await fileWith(knowledge('Projects', 'Roadmap', 'Launch plan.md'), 'Ship in July.');
    assert.equal(await exists(knowledge('Projects', 'Plans')), false);
    assert.equal(await exists(knowledge('Plans', 'Top note.md')), true);
    await sleep(AFTER_HOST_WRITE_MS);
    const sent = (await journal.entries()).filter(
      (e) => e.operation === 'knowledge.update' || e.operation === 'knowledge.delete',
    );
    assert.deepEqual(sent, []);
  });
});
