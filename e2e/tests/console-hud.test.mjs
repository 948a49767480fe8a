// The Console over the world as a new user meets it, in the real window against
// the cloud stand-in: hiding and opening it, a goal added with its suggestions
// pushed a moment later, its progress set from the keyboard, a suggestion
// started in the chat, automations made elsewhere, and two approved apps.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickOn, installBridge, invoke, saveScreenshot, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { cloudOrigin, root, until } from '../lib/system.mjs';

// The stand-in's seeded personal user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const SECTIONS = ['Activity', 'Goals', 'Automations', 'Local Machine', 'Integrations'];
const drawer = By.css('aside[aria-label="Companion instruments"]');
const labelled = (name) => By.css(`[aria-label=${JSON.stringify(name)}]`);
const buttonNamed = (name) => By.css(`button[aria-label=${JSON.stringify(name)}]`);

describe('the Console', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite(
    {
      cloud: true,
      keyring: true,
      extraEnv: { OLVY_SCENARIO: join(root, 'tests/scenarios/two_monitors_pointer.json') },
    },
    {
      ready: async (started) => {
        driver = started.driver;
        await signInThroughPage(driver, user);
      },
    },
  );

  const journal = journalOf(system);
  const find = (locator, what, ms = 20_000) =>
    until(what, async () => (await driver.findElements(locator))[0] ?? null, ms);
  const gone = (locator, what, ms = 20_000) =>
    until(what, async () => ((await driver.findElements(locator)).length === 0 ? true : null), ms);
  async function press(element) {
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", element);
    await clickOn(driver, element);
  }
  const sectionTitles = () =>
    driver.executeScript(
      "return [...document.querySelectorAll('#world-left-drawer section')].map((s) => s.getAttribute('aria-label'))",
    );
  const sectionText = (title) =>
    driver.executeScript(
      'const s = document.querySelector(`#world-left-drawer section[aria-label="${arguments[0]}"]`); return s ? s.textContent : "";',
      title,
    );

  it('hides with "Hide the Console" and opens again on its five sections', async () => {
    await find(drawer, 'the open Console', 60_000);
    assert.deepEqual(await sectionTitles(), SECTIONS);
    await saveScreenshot(driver, 'console-open');
    await press(await find(buttonNamed('Hide the Console'), 'Hide the Console'));
    await gone(drawer, 'the Console closed');
    const launcher = await find(buttonNamed('Open the Console'), 'the launcher');
    await saveScreenshot(driver, 'console-launcher');
    await press(launcher);
    await find(drawer, 'the Console again');
    assert.deepEqual(await sectionTitles(), SECTIONS);
  });

  it('adds a goal at once, and its suggestions follow the pushed change', async () => {
    await press(await find(buttonNamed('Add a goal'), 'the add button'));
    const field = await find(By.css('input[aria-label="Add a goal"]'), 'the goal field');
    await field.sendKeys('  ship   the  app ', Key.ENTER);
    const row = await find(
      By.xpath('//ul[@aria-label="Goals"]/li[.//span[normalize-space()="ship the app"]]'),
      'the goal',
      5_000,
    );
    assert.ok(row);
    const [created] = await until(
      'the create',
      async () => {
        const entries = await journal.entries('goals.create');
        return entries.length > 0 ? entries : null;
      },
      10_000,
    );
    assert.deepEqual(created.body, { title: 'ship the app' });
    assert.equal(created.method, 'POST');
    await until(
      'the suggestions',
      async () => {
        const text = await sectionText('Goals');
        return text.includes("Where I'd start") &&
          text.includes('Write down the first milestone') &&
          text.includes('List what is in the way')
          ? true
          : null;
      },
      20_000,
    );
    // The suggestions came with a reload after the pushed change.
    assert.ok((await journal.entries('goals.list')).length >= 2);
  });

  it('takes End on the slider to "Done", saved once with 100', async () => {
    const slider = await find(labelled('ship the app progress'), 'the slider');
    await driver.executeScript('arguments[0].focus()', slider);
    await driver.switchTo().activeElement().sendKeys(Key.END);
    await until(
      'Done',
      async () => ((await slider.getAttribute('aria-valuetext')) === '100% — Done' ? true : null),
      10_000,
    );
    const saves = await until(
      'the save',
      async () => {
        const entries = await journal.entries('goals.update');
        return entries.length > 0 ? entries : null;
      },
      10_000,
    );
    assert.equal(saves.length, 1);
    assert.deepEqual(saves[0].body, { progress: 100 });
    assert.equal(saves[0].method, 'PATCH');
    assert.match(saves[0].path, /\/goals\/[0-9a-f-]{36}$/);
  });

  it('starts a suggestion by asking Olvy in the chat, and marks it started', async () => {
    await press(await find(buttonNamed('Start: List what is in the way'), 'the Start pill'));
    const sent = await until(
      'the chat message',
      async () => {
        const entries = await journal.entries('conversations.sendMessage');
        return entries.find((e) => JSON.stringify(e.body).includes('List what is in the way')) ?? null;
      },
      20_000,
    );
    assert.ok(
      Object.values(sent.body).includes('Let\'s start on this for my goal "ship the app": List what is in the way'),
      JSON.stringify(sent.body),
    );
    await find(labelled('Started: List what is in the way'), 'the started row');
  });

  it('lists four of six automations made elsewhere, and the rest as a count', async () => {
    const token = await driver.executeScript("return localStorage.getItem('olvy_jwt')");
    for (const name of [
      'Sales: digest',
      'Sales: leads',
      'Ops — nightly sync',
      'Ops - backup',
      'Inbox sweep',
      'Weekly plan',
    ]) {
      const answer = await fetch(`${cloudOrigin}/api/recurring-tasks`, {
        method: 'POST',
        headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
        body: JSON.stringify({ name, trigger_type: 'cron', schedule_human_readable: 'Daily at 9 AM', prompt: 'Do it' }),
      });
      assert.equal(answer.status, 201);
    }
    // The list is fresh for 15 s: hiding and opening the Console reads it again after that.
    await until(
      'the six automations',
      async () => {
        const text = await sectionText('Automations');
        if (text.includes('And 2 more')) return true;
        await press(await find(buttonNamed('Hide the Console'), 'Hide the Console'));
        await press(await find(buttonNamed('Open the Console'), 'the launcher'));
        return null;
      },
      60_000,
    );
    const rows = await driver.findElements(
      By.css('#world-left-drawer section[aria-label="Automations"] button[aria-label$=" — open Automations"]'),
    );
    assert.equal(rows.length, 4);
  });

  it('shows two approved apps as tiles', async () => {
    await installBridge(driver);
    // Every host call the page makes from now on, as the bridge carries it.
    await driver.executeScript(
      `window.__hostCalls = [];
       document.addEventListener('olvy:call', (event) => {
         try { window.__hostCalls.push(JSON.parse(event.detail)); } catch {}
       });`,
    );
    for (const app of ['Pixel Studio', 'Sketchbook']) {
      const grant = await invoke(driver, 'local_grant_app', { app });
      assert.equal(grant.ok, true, grant.error);
    }
    await until(
      'two app tiles',
      async () => {
        const tiles = await driver.findElements(By.css('#world-left-drawer li[aria-label$=", approved"]'));
        if (tiles.length === 2) return tiles;
        await press(await find(buttonNamed('Hide the Console'), 'Hide the Console'));
        await press(await find(buttonNamed('Open the Console'), 'the launcher'));
        return null;
      },
      60_000,
    );
    const labels = await driver.executeScript(
      "return [...document.querySelectorAll('#world-left-drawer li[aria-label$=\", approved\"]')].map((t) => t.getAttribute('aria-label')).sort()",
    );
    assert.equal(labels.length, 2);
    // One icon read per approved app, however often the section was drawn.
    const icons = await until(
      'the icon reads',
      async () => {
        const calls = await driver.executeScript(
          "return window.__hostCalls.filter((c) => c.cmd === 'local_app_icon').map((c) => c.args.app)",
        );
        return calls.length >= 2 ? calls : null;
      },
      10_000,
    );
    assert.equal(new Set(icons).size, 2);
    assert.equal(icons.length, 2, JSON.stringify(icons));
    await saveScreenshot(driver, 'console-apps');
  });
});
