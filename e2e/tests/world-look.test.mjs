// The companions' colours and the world look, as a new user meets them in the
// real window against the cloud stand-in: kept locally after signing in, and
// a colour changed elsewhere reaching the open window through the stream.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { describe, it } from 'node:test';
import { signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { cloudOrigin, root, until } from '../lib/system.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const stored = (key) => `return localStorage.getItem(${JSON.stringify(key)})`;

describe('the orb colours and the world look', { timeout: 240_000 }, () => {
  let driver;
  systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });

  const storedJson = async (key) => {
    const text = await driver.executeScript(stored(key));
    return text === null ? null : JSON.parse(text);
  };

  it('keeps the lead look and the seeded world look after signing in', async () => {
    const seed = JSON.parse(await readFile(`${root}/cloud-standin/data/seed.json`, 'utf8'));
    const seededLook = seed.tenants[0].documents['/user/preferences'].world_look;

    await signInThroughPage(driver, user);

    const look = await until('the lead look', () => driver.executeScript(stored('olvy_orchestrator_look')), 20_000);
    assert.equal(look, JSON.stringify({ id: 'olvy', name: 'Olvy', color: '#FF6D00' }));
    await until('the world look', async () => ((await storedJson('olvy_world_look')) === null ? null : true), 20_000);
    assert.deepEqual(await storedJson('olvy_world_look'), seededLook);
  });

  it('takes a colour changed elsewhere within 5 s, without a reload', async () => {
    await until(
      'the connected stream',
      () => driver.executeScript('return document.querySelector(\'[data-stream-status="connected"]\') ? true : null'),
      20_000,
    );
    await driver.executeScript('window.__sameDocument = true;');
    const token = await driver.executeScript(stored('olvy_jwt'));
    const answer = await fetch(`${cloudOrigin}/api/helpers/olvy`, {
      method: 'PATCH',
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ color: '#26d968' }),
    });
    assert.equal(answer.status, 200);

    const recoloured = await until(
      'the new colour kept',
      async () => ((await storedJson('olvy_orchestrator_look'))?.color === '#26d968' ? true : null),
      5_000,
    );
    assert.equal(recoloured, true);
    assert.deepEqual(await storedJson('olvy_orchestrator_look'), { id: 'olvy', name: 'Olvy', color: '#26d968' });
    assert.equal(await driver.executeScript('return window.__sameDocument === true'), true);
  });
});
