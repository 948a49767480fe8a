// Local Claude Code sessions kept warm by the real window against the cloud
// stand-in and the Claude Code stand-in: a user whose inference runs locally
// signs in, every companion but the bot gets a session whose tool reaches the
// cloud's MCP endpoint, leaving the local mode ends them, entering it again
// starts them again, and signing out leaves no tool running.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { describe, it } from 'node:test';
import { journalOf } from '../lib/cloud.mjs';
import { installBridge, invoke, logOut, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { processRuns, until } from '../lib/system.mjs';

// The stand-in's seeded user and team (cloud-standin/README.md, data/seed.json).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const companions = {
  olvy: 'olvy',
  juno: '3f6c1a52-8d2e-4b7a-9c11-5e0d4f7a2b01',
  pax: '9b2e7d14-6a3f-4e88-b5c2-1d9f0e3a7c02',
};
const scout = 'c4a8e2f6-0b1d-4f3a-8e7c-6a5b9d2e1f03';
const expected = Object.values(companions).sort();

const modeChange = (inference) =>
  `window.dispatchEvent(new CustomEvent('olvy-billing-mode-changed', { detail: { billing_mode: 'subscription', inference_mode: '${inference}' } }))`;

describe('local sessions kept warm', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite(
    { cloud: true, keyring: true, claude: true },
    {
      ready: async (started) => {
        driver = started.driver;
        await started.cloud('PATCH', '/user', { billing_mode: 'subscription', inference_mode: 'claude_code' });
        // Each session's first turn is its instructions: the tool asks its MCP server for the tools then.
        await started.claudeScript({ turns: [{ steps: [{ mcp: 'tools/list' }], result: 'READY' }] });
      },
    },
  );

  const warm = async () => {
    const answer = await invoke(driver, 'get_warm_sessions');
    assert.ok(answer.ok, answer.error);
    return [...answer.value].sort();
  };

  // Tool launches that carry MCP settings are sessions (a version or sign-in check has none), by companion.
  async function sessionLaunches() {
    const starts = await system.claudeJournal('start');
    return starts
      .filter((entry) => entry.mcp_config)
      .map((entry) => ({
        pid: entry.pid,
        helperId: new URL(entry.mcp_config.mcpServers['olvy-tools'].url).searchParams.get('helper_id'),
      }));
  }

  async function noneRunning(launches) {
    for (const { pid } of launches) if (await processRuns(pid)) return null;
    return true;
  }

  it("starts one session for each companion but the bot after sign-in, each reaching the cloud's tools", async () => {
    await signInThroughPage(driver, user);
    await installBridge(driver);
    await until('three warm sessions', async () => ((await warm()).length === 3 ? true : null), 90_000);
    assert.deepEqual(await warm(), expected);

    const launches = await sessionLaunches();
    assert.deepEqual(launches.map((l) => l.helperId).sort(), expected, 'one launch each, none for Scout');
    assert.ok(!launches.some((l) => l.helperId === scout));

    const calls = await journalOf(system).until('mcp.message', 3, 30_000);
    assert.deepEqual(
      calls.map((c) => [c.query.helper_id, c.bearer_valid, c.status]).sort(),
      expected.map((id) => [id, true, 200]),
    );
    // Each tool notes the answer once it has read it, a moment after the cloud noted the call.
    const answered = await until(
      "the tools' answers",
      async () => {
        const entries = await system.claudeJournal('mcp');
        return entries.length >= 3 ? entries : null;
      },
      10_000,
    );
    assert.deepEqual(
      answered.map((entry) => entry.status),
      [200, 200, 200],
    );
    // The tools' bearer (like any token) never reaches the output of the host or the cloud.
    assert.doesNotMatch(await readFile(system.logFile, 'utf8'), /eyJ[\w-]+\.eyJ[\w-]+\.[\w-]+/);
  });

  it('ends every session when the local mode is left', async () => {
    const launches = await sessionLaunches();
    await driver.executeScript(modeChange('all_api'));
    await until('no warm session', async () => ((await warm()).length === 0 ? true : null), 30_000);
    await until('every tool ended', () => noneRunning(launches), 30_000);
  });

  it('starts them again when the local mode is entered, and signing out ends them', async () => {
    const before = (await sessionLaunches()).length;
    await driver.executeScript(modeChange('claude_code'));
    await until('three warm sessions again', async () => ((await warm()).length === 3 ? true : null), 90_000);
    const again = (await sessionLaunches()).slice(before);
    assert.deepEqual(again.map((l) => l.helperId).sort(), expected);

    await logOut(driver);
    await until('every tool ended', () => noneRunning(again), 30_000);
    await installBridge(driver);
    assert.deepEqual(await warm(), []);
  });
});
