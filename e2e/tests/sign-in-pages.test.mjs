// The pages before the world, tried in the real window against the cloud
// stand-in as a new user would: a wrong password, the e-mail gate, the two
// second-factor branches, a password reset from the mailed link, and the
// device the sign-ins name. The sign-in page's screenshot goes to
// build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickButton, clickOn, clickUntil, logOut, onSignInPage, saveScreenshot, typeSignIn, untilSignedInAs } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const appOrigin = 'olvy://localhost';
// The stand-in's seeded user and its fixed second-factor code (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const fixedCode = '246810';

describe('the sign-in pages', { timeout: 420_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });

  const journal = journalOf(system);
  const lastMail = async (kind) => (await system.cloud('GET', '/outbox')).mail.filter((m) => m.kind === kind).at(-1);
  const path = async () => new URL(await driver.getCurrentUrl()).pathname;
  const atPath = (wanted) =>
    until(`the page at ${wanted}`, async () => ((await path()) === wanted ? true : null), 20_000);
  const signedIn = () => untilSignedInAs(driver, 'Ada Test');
  const text = (selector) =>
    driver.executeScript(`return document.querySelector(${JSON.stringify(selector)})?.textContent.trim() || null`);
  const signOut = () => logOut(driver);
  /** Clicks into a field and types as the keyboard does. */
  const typeInto = async (selector, keys) => {
    // A page's code loads on first use; its field comes a moment after the address changes.
    // The page it replaces may still be leaving, so a field found a moment ago can be gone.
    const clickField = () =>
      until(
        `the field ${selector}`,
        async () => {
          const [field] = await driver.findElements(By.css(selector));
          if (!field) return null;
          await clickOn(driver, field);
          return true;
        },
        20_000,
      );
    await clickField();
    // The page's column may still be rising into place; keys go nowhere until the field has them.
    await until(
      `the focus in ${selector}`,
      () => driver.executeScript('return document.activeElement?.matches(arguments[0]) || null', selector),
      5_000,
    ).catch(clickField);
    await driver
      .actions()
      .sendKeys(...keys)
      .perform();
  };

  it('says a wrong password is wrong, over the sea', async () => {
    await until('the sign-in page', () => onSignInPage(driver), 20_000);
    await typeSignIn(driver, { email: user.email, password: 'not-the-password' });
    const alert = await until('the error line', () => text('[role="alert"]'), 20_000);
    assert.equal(alert, 'Invalid email or password.');
    // The sea has drawn once its canvas (or the 2D sea) is there.
    await until(
      'the sea',
      () =>
        driver.executeScript(
          'return !!document.querySelector(\'[data-flow-sea="far"] canvas, [data-static-sea="far"]\') || null',
        ),
      20_000,
    );
    const look = await driver.executeScript(`
      const heading = document.querySelector('h1');
      const button = document.querySelector('form[aria-label="Sign in"] button[type="submit"]');
      return { heading: heading.textContent, glow: getComputedStyle(heading).textShadow, button: button.textContent.trim(),
               panes: document.querySelectorAll('form[aria-label="Sign in"] .field-pane').length };`);
    assert.equal(look.heading, 'OLVY_OSTM');
    assert.match(look.glow, /rgba\(255, 109, 0, 0\.6\)/);
    assert.equal(look.button, 'Sign-In');
    assert.equal(look.panes, 2);
    await saveScreenshot(driver, 'sign-in-page');
  });

  it('holds an unconfirmed user at the gate until the mailed code is entered', async () => {
    await system.cloud('PATCH', '/user', { email_verified: false });
    // A fresh page: the form still holds the wrong password.
    await driver.navigate().refresh();
    await until('the sign-in page', () => onSignInPage(driver), 20_000);
    await typeSignIn(driver, user);
    await until(
      'the gate',
      () =>
        driver.executeScript(
          "return document.querySelector('#gate-title')?.textContent.trim() === 'Confirm your email' || null",
        ),
      20_000,
    );

    const field = 'input[name="code"]';
    await typeInto(field, ['12 34 56']);
    assert.equal(await driver.executeScript(`return document.querySelector('${field}').value`), '123456');
    const code = (await lastMail('email_verification')).secret;
    // Should the mailed code be exactly this one, the wrong-code step would prove nothing.
    assert.notEqual(code, '123456');
    await clickButton(driver, 'Confirm');
    const refusal = await until('the refusal', () => text('[role="alert"]'), 20_000);
    assert.equal(refusal, "That code doesn't match — 4 tries left.");

    await typeInto(field, [Key.END, ...Array(6).fill(Key.BACK_SPACE), code]);
    await clickButton(driver, 'Confirm');
    await signedIn();
    assert.equal(await path(), '/');
  });

  it('checks the second factor at its sixth digit, once', async () => {
    await signOut();
    await system.cloud('PATCH', '/user', { mfa: 'required' });
    const before = (await journal.entries('auth.mfaVerify')).length;
    await typeSignIn(driver, user);
    await atPath('/mfa/verify');
    await typeInto('input[name="code"]', [fixedCode]);
    await signedIn();
    assert.equal((await journal.entries('auth.mfaVerify')).length - before, 1);
  });

  it('keeps the set-up token in the session slot only while the set-up page is shown', async () => {
    await signOut();
    await system.cloud('PATCH', '/user', { mfa: 'setup_required' });
    await typeSignIn(driver, user);
    await atPath('/mfa/setup');
    await until('the set-up key', () => text('[data-testid="setup-key"]'), 20_000);
    const kind = await driver.executeScript(`
      const token = localStorage.getItem('olvy_jwt');
      if (!token) return null;
      const payload = token.split('.')[1].replace(/-/g, '+').replace(/_/g, '/');
      return JSON.parse(atob(payload)).typ;`);
    assert.equal(kind, 'mfa');
    await driver.navigate().back();
    await atPath('/login');
    assert.equal(await driver.executeScript("return localStorage.getItem('olvy_jwt')"), null);
  });

  it('resets the password from the mailed link, and the new one signs in', async () => {
    await system.cloud('PATCH', '/user', { mfa: 'off' });
    await until('the sign-in page', () => onSignInPage(driver), 20_000);
    await clickUntil(driver, By.linkText('Forgot password?'), 'the reset page', async () =>
      (await path()) === '/forgot-password' ? true : null,
    );
    await typeInto('input[name="email"]', [user.email]);
    assert.equal(
      await driver.executeScript('return document.querySelector(\'input[name="email"]\').value'),
      user.email,
    );
    await clickButton(driver, 'Send reset link');
    await until(
      'the confirmation',
      () =>
        driver.executeScript(
          "return document.body.textContent.includes('a password reset link has been sent') || null",
        ),
      20_000,
    );
    const token = (await lastMail('password_reset')).secret;
    await driver.get(`${appOrigin}/reset-password/${encodeURIComponent(token)}`);
    const fresh = 'a-fresh-password-2031';
    await until(
      'the new-password form',
      () => driver.executeScript('return !!document.querySelector(\'input[name="password"]\') || null'),
      20_000,
    );
    await typeInto('input[name="password"]', [fresh]);
    await typeInto('input[name="password_confirmation"]', [fresh]);
    await clickButton(driver, 'Reset password');
    await until(
      'the success',
      () => driver.executeScript("return document.body.textContent.includes('Password reset successfully.') || null"),
      20_000,
    );
    await clickUntil(driver, By.linkText('Go to login'), 'the sign-in page', () => onSignInPage(driver));
    await typeSignIn(driver, { email: user.email, password: fresh });
    await signedIn();
  });

  it('names one device, the desktop app, in every sign-in', async () => {
    const logins = await journal.entries('auth.login');
    assert.ok(logins.length >= 2);
    const devices = new Set(logins.map((entry) => entry.body.device_id));
    assert.equal(devices.size, 1);
    assert.match([...devices][0], /^[0-9a-f-]{36}$/);
    assert.deepEqual([...new Set(logins.map((entry) => entry.body.device_name))], ['Olvy OS Desktop']);
  });
});
