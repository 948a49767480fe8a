// The skills page in the real window against the cloud stand-in, as a new user
// tries it: a skill made with a document from a file, renamed, its custom
// integration sent to the chat for validation, and deleted by its name.
import assert from 'node:assert/strict';
import { access, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickOn, saveScreenshot, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const validateMessage =
  'I just set up a custom integration called "Weather API" at https://weather.example with docs at https://weather.example/docs. Please validate my credentials and document all available API endpoints for my team.';

const button = (text) => By.xpath(`.//button[normalize-space()=${JSON.stringify(text)}]`);
// A skill's card is one button named by the skill; its text also holds the description and counts.
const card = (name) => By.css(`button[aria-label=${JSON.stringify(name)}]`);
const dialog = (name) => By.css(`[role="dialog"][aria-label="${name}"]`);

describe('the skills page', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);
  const find = (locator, within = driver) =>
    until(`${locator}`, async () => (await within.findElements(locator))[0] ?? null, 20_000);
  const press = async (locator, within = driver) => {
    const element = await find(locator, within);
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", element);
    await clickOn(driver, element);
  };
  const gone = (locator) =>
    until(`${locator} gone`, async () => ((await driver.findElements(locator)).length === 0 ? true : null), 20_000);

  it('shows the skills, never the guide', async () => {
    await signInThroughPage(driver, user);
    // The shell hears the request once it is up; asked again until the page shows.
    await until(
      'the skills page',
      async () => {
        await driver.executeScript(
          "window.dispatchEvent(new CustomEvent('olvy-navigate', { detail: { nav: 'skills' } }))",
        );
        return until(
          'the skills',
          async () => (await driver.findElements(card('Weather desk')))[0] ?? null,
          3_000,
        ).catch(() => null);
      },
      30_000,
    );
    assert.equal((await driver.findElements(By.xpath('//*[normalize-space()="Skill builder guide"]'))).length, 0);
  });

  it('makes a skill with a document named by its heading, and its folder appears', async () => {
    const notes = join(system.home, 'notes.md');
    await writeFile(notes, '# Tone guide\nWarm, short sentences.\n');
    await press(button('Create Skill'));
    const form = await find(dialog('New Skill'));
    await (await find(By.css('input[placeholder="e.g. Social Media Manager"]'), form)).sendKeys('Release notes');
    await press(button('Upload'), form);
    const input = await find(By.css('input[aria-label="Upload documents"]'), form);
    await driver.executeScript('arguments[0].focus()', input);
    await system.answerFileChooser(notes);
    await find(button('Tone guide'), form);
    await saveScreenshot(driver, 'skills-new');
    await press(button('Insert'), form);
    // Pictured once its lists have come.
    await find(By.css('[role="dialog"][aria-label="Insert Content"] h3'));
    await saveScreenshotAfterPaint(driver, 'skills-picker');
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await journal.mark();
    await press(button('Create Skill'), form);
    const [made] = await journal.until('skillPacks.create');
    const [document] = await journal.until('skillPacks.createDocument');
    assert.ok(made.seq < document.seq, 'the skill first, then its document');
    assert.equal(document.body.title, 'Tone guide');
    await gone(dialog('New Skill'));
    const folder = join(system.home, 'VeziRA', 'workspace', 'skills', 'release-notes');
    await until(
      'the skill folder',
      () =>
        access(folder).then(
          () => true,
          () => null,
        ),
      20_000,
    );
  });

  it('renames it with one update and no links', async () => {
    await press(card('Release notes'));
    const form = await find(dialog('Edit Skill'));
    const name = await find(By.xpath('.//input[@placeholder="e.g. Social Media Manager"]'), form);
    await until(
      'the name filled in',
      async () => ((await name.getAttribute('value')) === 'Release notes' ? true : null),
      20_000,
    );
    await saveScreenshot(driver, 'skills-edit');
    await name.sendKeys(Key.END, ' v2');
    await journal.mark();
    await press(button('Save Changes'), form);
    const [update] = await journal.until('skillPacks.update');
    assert.equal(update.body.name, 'Release notes v2');
    await gone(button('Save Changes'));
    assert.deepEqual(await journal.entries('skillPacks.updateIntegrations'), []);
  });

  it('sends the validation request of a ticked custom integration to the chat', async () => {
    const form = await find(dialog('Edit Skill'));
    await press(By.xpath('.//button[@role="tab" and normalize-space()="Integrations"]'), form);
    await press(By.css('[role="switch"][aria-label="Weather API"]'), form);
    await press(By.xpath('.//button[@role="tab" and normalize-space()="Documents"]'), form);
    await press(button('Validate'), form);
    await gone(dialog('Edit Skill'));
    await until(
      'the message in the conversation',
      () =>
        driver.executeScript(
          `return [...document.querySelectorAll('[aria-label="Conversation drawer"] *')]
             .some((e) => e.children.length === 0 && e.textContent.includes(arguments[0])) || null`,
          validateMessage.slice(0, 60),
        ),
      20_000,
    );
    const [sent] = await journal.until('conversations.sendMessage');
    // The chat names the request before the user's words.
    assert.equal(sent.body.content, `[Validate integration — "Weather API"] ${validateMessage}`);
  });

  it('deletes it once its name is typed, in any case', async () => {
    await press(By.css('button[aria-label="Delete Release notes v2"]'));
    const confirm = await find(By.css('[role="alertdialog"][aria-label="Delete Skill"]'));
    await journal.mark();
    await (await find(By.css('input'), confirm)).sendKeys(' release NOTES v2 ');
    await press(button('Delete'), confirm);
    await journal.until('skillPacks.remove');
    await gone(card('Release notes v2'));
  });
});
