// The memory's files in the brain HUD against the cloud stand-in: a rename,
// a new folder, a folder moved by the menu and dragged back to the top, and
// two files dropped onto a folder row. Runs without the 3D world.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { appOrigin, clickOn, clickUntil, dragAcross, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// The stand-in's seeded user, her folder and her note (cloud-standin/README.md, data/seed.json).
const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const HOME = 'd0e1f2a3-b4c5-4d6e-8f7a-9b0c1d2e3f01';
const COFFEE = 'e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a01';

describe('the memory file explorer', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);
  const row = (name) => By.xpath(`//*[@role='listitem'][.//span[normalize-space()=${JSON.stringify(name)}]]`);
  const shown = (locator) => async () => ((await driver.findElements(locator)).length > 0 ? true : null);
  const menuItem = (name) => By.xpath(`//*[@role='menuitem'][normalize-space()=${JSON.stringify(name)}]`);
  const centre = (element) =>
    driver.executeScript(
      'const box = arguments[0].getBoundingClientRect(); return { x: box.left + box.width / 2, y: box.top + box.height / 2 };',
      element,
    );
  // The HUD slides in when the brain comes forward; a point taken while it moves misses.
  const hudSettled = () =>
    until(
      'the HUD at rest',
      async () =>
        (await driver.executeScript(
          `const hud = document.querySelector('aside[aria-label^="Her memory"]');
           return hud !== null && getComputedStyle(hud).opacity === '1' && hud.getAnimations().length === 0
             && new DOMMatrix(getComputedStyle(hud).transform).m41 === 0;`,
        )) || null,
      10_000,
    );
  const press = async (locator) => {
    await hudSettled();
    await clickOn(driver, await driver.findElement(locator));
  };
  const openMenu = async (name) => {
    await hudSettled();
    const more = await driver.findElement(row(name)).findElement(By.css('button[aria-label="More"]'));
    await clickOn(driver, more);
    await until('the item menu', shown(By.css('[data-explorer-menu]')), 5_000);
  };

  it('shows the files of the brain', async () => {
    await signInThroughPage(driver, ada);
    await driver.get(`${appOrigin}/?webgl=off`);
    const brainShown = async () => ((await driver.findElements(By.css('[data-brain-layer]'))).length > 0 ? true : null);
    const dot = By.css('[data-world-switcher] [role="tab"][aria-label="Bring Brain forward"]');
    await clickUntil(driver, dot, 'the brain in focus', brainShown);
    await until('the Home folder row', shown(row('Home')), 20_000);
  });

  it('renames a note with one change', async () => {
    await press(row('Home'));
    await until('the note inside Home', shown(row('Coffee order')), 10_000);
    await openMenu('Coffee order');
    await press(menuItem('Rename'));
    const field = await driver.findElement(By.css('input[aria-label="Rename Coffee order"]'));
    // The name comes selected, so typing replaces it. (A Ctrl+A chord would leave Ctrl held in this driver.)
    await field.sendKeys('Coffee notes', Key.ENTER);
    await until('the renamed row', shown(row('Coffee notes')), 10_000);
    const updates = await journal.until('knowledge.update', 1);
    assert.deepEqual(
      updates.map((entry) => [entry.path, entry.body]),
      [[`/knowledge/${COFFEE}`, { title: 'Coffee notes' }]],
    );
  });

  // The trail's "All" (the filters have an "All" of their own); the trail shows only inside a folder.
  const topOfTrail = By.xpath("//nav[@aria-label='Folders']/button[normalize-space()='All']");
  const toTop = async () => {
    await hudSettled();
    const all = await driver.findElements(topOfTrail);
    if (all.length > 0) await clickOn(driver, all[0]);
    const trail = By.css('nav[aria-label="Folders"]');
    await until('the top level', async () => ((await driver.findElements(trail)).length === 0 ? true : null), 10_000);
  };

  it('makes a new folder at the top', async () => {
    await toTop();
    await press(By.css('button[aria-label="New folder"]'));
    const [made] = await journal.until('knowledge.createFolder', 1);
    assert.deepEqual(made.body, { name: 'New folder', parent_folder_id: null });
    const field = await until(
      'the new folder in rename',
      async () => (await driver.findElements(By.css('input[aria-label="Rename New folder"]')))[0] ?? null,
      10_000,
    );
    await field.sendKeys(Key.ESCAPE);
    await until('the new folder row', shown(row('New folder')), 10_000);
  });

  it('drags a folder out of another onto "All"', async () => {
    await openMenu('Home');
    await press(menuItem('Move to…'));
    await press(menuItem('New folder'));
    const [inside] = await journal.until('knowledge.updateFolder', 1);
    assert.equal(inside.path, `/knowledge/folders/${HOME}`);
    await until('Home inside the new folder', async () => ((await shown(row('Home'))()) ? null : true), 10_000);
    await press(row('New folder'));
    await until('Home in the new folder', shown(row('Home')), 10_000);
    await hudSettled();
    const all = await driver.findElement(topOfTrail);
    await dragAcross(driver, await centre(await driver.findElement(row('Home'))), await centre(all));
    const moves = await journal.until('knowledge.updateFolder', 2);
    assert.deepEqual(moves.at(-1).body, { parent_folder_id: null });
    assert.equal(moves.at(-1).path, `/knowledge/folders/${HOME}`);
  });

  it('files two dropped files into the folder they were dropped on', async () => {
    await toTop();
    await until('Home at the top', shown(row('Home')), 10_000);
    // A page cannot make file-system entries for its own files, so the drop carries its
    // file list only, as a drop from an application that offers no entries does.
    await driver.executeScript(
      `const target = arguments[0];
       const files = new DataTransfer();
       files.items.add(new File(['tide table'], 'tides.csv', { type: 'text/csv' }));
       files.items.add(new File(['silt'], 'silt.txt', { type: 'text/plain' }));
       const carried = { types: ['Files'], files: files.files, items: null, dropEffect: 'copy', effectAllowed: 'all' };
       for (const type of ['dragenter', 'dragover', 'drop']) {
         const event = new DragEvent(type, { bubbles: true, cancelable: true });
         Object.defineProperty(event, 'dataTransfer', { value: carried });
         target.dispatchEvent(event);
       }`,
      await driver.findElement(row('Home')),
    );
    const uploads = await journal.until('files.upload', 2);
    assert.deepEqual(uploads.map((entry) => entry.status), [201, 201]);
    const moved = await journal.until('files.moveToFolder', 2);
    assert.deepEqual(
      moved.map((entry) => entry.body),
      [{ folder_id: HOME }, { folder_id: HOME }],
    );
  });
});
