// The "portals" view as new users meet it in the real window against the cloud
// stand-in: the business user's team (seats, an invitation with its temporary
// password, one member's visible tabs) and the personal user's portals page,
// dimmed behind its coming-soon notice. Screenshots go to build/screenshots/.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickUntil, logOut, openView, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// The stand-in's seeded accounts (cloud-standin/README.md).
const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const grace = { email: 'grace@acme.test', password: 'standin-grace-2030' };

const lit = (text) => JSON.stringify(text);
const button = (name) => By.xpath(`//button[normalize-space()=${lit(name)} or @aria-label=${lit(name)}]`);
const text = (words) => By.xpath(`//*[normalize-space()=${lit(words)}]`);
const row = (name) => `//li[@aria-label=${lit(name)}]`;

const TABS = [
  'world',
  'communications',
  'calendar',
  'contacts',
  'pm-properties',
  'pm-leases',
  'pm-work-orders',
  'knowledge',
  'integrations',
  'portals',
  'dashboard',
  'settings',
];

describe('the team and portals view', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);
  const present = (locator) => async () => ((await driver.findElements(locator)).length > 0 ? true : null);
  const click = (locator, what, reached) => clickUntil(driver, locator, what, reached);

  it('business: "Team" shows the seats, and an invitation without a name shows its temporary password', async () => {
    await signInThroughPage(driver, grace);
    await openView(driver, 'Team');
    await until('the seats', present(text('2 / 10 seats used')), 20_000);
    await until('the member list', present(By.xpath(row('Team Member'))), 10_000);

    await journal.mark();
    await click(button('Add Member'), 'the invitation panel', present(By.css('section[aria-label="Invite team member"]')));
    await driver.findElement(By.css('input[aria-label="Email address"]')).sendKeys('a@b.co');
    await click(button('Send Invite'), 'the invitation sent', present(By.xpath('//*[starts-with(normalize-space(), "Temporary password: ")]')));
    const panel = await driver.findElement(By.css('section[aria-label="Invite team member"]')).getAttribute('textContent');
    assert.match(panel, /Invited a@b\.co as Member/);
    assert.match(panel, /Temporary password: \S{8,}/);
    const [sent] = await journal.entries('team.invite');
    assert.equal(JSON.stringify(sent.body), '{"email":"a@b.co","role":"member"}');
    await until('the list read again', present(text('3 / 10 seats used')), 10_000);
    await saveScreenshotAfterPaint(driver, 'team-invite');
  });

  it('business: "Calendar" switched off for "Team Member" sends the eleven other tabs; no "Tabs" on the own row', async () => {
    const own = await driver.findElements(By.xpath(`${row('Grace Acme')}//button[normalize-space()="Tabs"]`));
    assert.deepEqual(own, []);
    const panel = By.xpath(`${row('Team Member')}//section[@aria-label="Visible Tabs"]`);
    await click(By.xpath(`${row('Team Member')}//button[normalize-space()="Tabs"]`), 'the visible tabs', present(panel));
    await journal.mark();
    const calendar = By.xpath(`${row('Team Member')}//button[@role="switch"][@aria-label="Calendar"]`);
    await click(calendar, 'Calendar switched off', async () =>
      (await journal.entries('team.setScopes')).length > 0 ? true : null,
    );
    const [sent] = await journal.entries('team.setScopes');
    assert.deepEqual(sent.body, { nav_scopes: TABS.filter((id) => id !== 'calendar') });
    await until('the switch reads OFF', async () =>
      (await driver.findElement(calendar).getAttribute('textContent')) === 'OFF' ? true : null,
    10_000);
    await saveScreenshotAfterPaint(driver, 'team-visible-tabs');
  });

  it('personal: "Portals" shows the dimmed portals page, and a click says it is coming soon, writing nothing', async () => {
    await logOut(driver);
    await signInThroughPage(driver, ada);
    await journal.mark();
    await openView(driver, 'Portals');
    const preview = By.css('[data-testid="portals-preview"]');
    await until('the dimmed page', present(preview), 20_000);
    for (const words of ['Invited you to connect worlds', 'Harbour Partner', 'Sent Invites (1)', 'friend@elsewhere.test']) {
      await until(words, present(By.xpath(`//*[@data-testid="portals-preview"]//*[normalize-space()=${lit(words)}]`)), 20_000);
    }
    await until('the recent activity', present(By.xpath('//*[@data-testid="portals-preview"]//*[contains(normalize-space(), \'viewed "Harbour recipes"\')]')), 20_000);
    assert.equal(await driver.executeScript('return getComputedStyle(arguments[0]).opacity', await driver.findElement(preview)), '0.35');
    await saveScreenshotAfterPaint(driver, 'portals-preview');

    const notice = By.css('[role="dialog"][aria-label="Portals — Coming Soon"]');
    await click(By.xpath('//*[@data-testid="portals-preview"]/..'), 'the coming-soon notice', present(notice));
    assert.match(await driver.findElement(notice).getAttribute('textContent'), /Connect your world with other Olvy OS users\./);
    await saveScreenshotAfterPaint(driver, 'portals-coming-soon');
    await click(By.xpath('//*[@role="dialog"]//button[normalize-space()="Got it"]'), 'the notice closed', async () =>
      (await driver.findElements(notice)).length === 0 ? true : null,
    );
    const everything = await journal.entries();
    const writes = everything.filter((e) => e.method !== 'GET' && /^portals\./.test(e.operation ?? ''));
    assert.deepEqual(writes, []);
    assert.ok((await journal.entries('portals.getAudit')).length > 0, 'the audit was read');
  });
});
