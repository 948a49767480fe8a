// Opening applications and writing files at the cloud's request on the
// built-in simulated Mac: the cloud announces the verb, the interface claims
// it, the host acts or refuses, and the sentence lands in the stand-in's record.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { installBridge, invoke, record, recorded, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';
import { untilCloudActionsListen } from '../lib/cloud.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

describe('opening applications from the cloud', { timeout: 240_000 }, () => {
  /** Announces a local action and waits until this desktop has answered it. */
  async function act(order) {
    const issued = await system.cloud('POST', '/local-actions', order);
    assert.ok(issued.delivered >= 1, `the announcement reached the page (${JSON.stringify(issued)})`);
    return until(
      `an answer to ${order.verb}`,
      async () => {
        const { actions } = await system.cloud('GET', '/local-actions');
        const action = actions.find((a) => a.request_id === issued.request_id);
        return action?.status === 'done' ? action : null;
      },
      30_000,
    );
  }

  // An empty OLVY_SCENARIO means the built-in machine.
  const system = systemForSuite({ cloud: true, keyring: true, extraEnv: { OLVY_SCENARIO: '' } }, { ready: signIn });

  async function signIn({ driver }) {
    await signInThroughPage(driver, user);
    await untilCloudActionsListen(system);
    await installBridge(driver);
  }

  it('launches an installed application and posts the sentence', async () => {
    await record(system.driver, 'olvy-driving');
    const action = await act({ verb: 'open_app', args: { app: 'Notes' }, helper_name: 'Juno' });
    assert.equal(action.error, null);
    assert.equal(action.result, 'Launched Notes.');
    const driving = await recorded(system.driver, 'olvy-driving');
    assert.deepEqual(
      driving.map(({ active, action: what, actor }) => ({ active, what, actor })),
      [
        { active: true, what: 'Opening Notes', actor: 'Juno' },
        { active: false, what: '', actor: 'Juno' },
      ],
    );
  });

  it('refuses an off-limits application with the block-list sentence', async () => {
    const action = await act({ verb: 'open_app', args: { app: 'Terminal' } });
    assert.equal(action.result, null);
    assert.equal(
      action.error,
      'That app is off-limits — terminals, System Settings, Keychain Access and password managers are never opened or driven by a companion.',
    );
  });

  it('writes a file into a granted folder', async () => {
    const folder = join(system.home, 'Letters');
    mkdirSync(folder, { recursive: true });
    const granted = await invoke(system.driver, 'grant_folder_access', { path: folder, label: 'Letters' });
    assert.equal(granted.ok, true, JSON.stringify(granted));
    const path = join(folder, 'note.txt');
    const action = await act({ verb: 'write_file', args: { path, content: 'Dear Ada,\nsee you at nine.\n' } });
    assert.equal(action.error, null);
    assert.equal(action.result, 'Wrote note.txt.');
    assert.equal(readFileSync(path, 'utf8'), 'Dear Ada,\nsee you at nine.\n');
  });
});
