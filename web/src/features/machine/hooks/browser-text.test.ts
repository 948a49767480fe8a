// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  bridgeHeading,
  bridgeText,
  codeLine,
  connectedBadge,
  extensionsPage,
  paneBadge,
  relayStatusOf,
  type PairingCode,
} from './browser-text';
import { browsersReady, stepBrowsers, type StepBrowser } from './browser-step';

describe('the browser words', () => {
  it.each([
    [
      { connected: true, browser: 'chrome' },
      { connected: true, browser: 'chrome' },
    ],
    [
      { connected: 'true', browser: 'chrome' },
      { connected: false, browser: 'chrome' },
    ],
    [
      { connected: true, browser: '  ' },
      { connected: true, browser: null },
    ],
    [
      { connected: true, browser: 7 },
      { connected: true, browser: null },
    ],
    [null, { connected: false, browser: null }],
    ['connected', { connected: false, browser: null }],
  ])('reads the status %j as %j', (payload, status) => {
    expect(relayStatusOf(payload)).toEqual(status);
  });

  it.each([
    [{ connected: true, browser: 'chrome' }, 'Chrome paired', 'Chrome paired'],
    [{ connected: true, browser: 'arc' }, 'Arc paired', 'Arc paired'],
    [{ connected: true, browser: null }, 'paired', 'Browser paired'],
  ])('badges %j as "%s" in the pane and "%s" in the first-run row', (status, pane, firstRun) => {
    expect(paneBadge(status)).toBe(pane);
    expect(connectedBadge(status)).toBe(firstRun);
  });

  it('says "not paired" before anything is known and while disconnected', () => {
    expect(paneBadge(null)).toBe('not paired');
    expect(paneBadge({ connected: false, browser: 'chrome' })).toBe('not paired');
  });

  it.each<[PairingCode, string]>([
    [{ kind: 'waiting' }, 'starting…'],
    [{ kind: 'ready', code: '004211' }, '004211'],
    [{ kind: 'failed', message: 'Port taken.' }, 'Port taken.'],
    [{ kind: 'failed', message: '' }, "Couldn't start the browser connection — is another copy of Olvy OS running?"],
  ])('writes the code %j as "%s"', (code, line) => {
    expect(codeLine(code)).toBe(line);
  });

  it.each([
    ['Chrome', 'chrome://extensions'],
    ['Google Chrome', 'chrome://extensions'],
    ['Chromium', 'chrome://extensions'],
    ['Edge', 'edge://extensions'],
    ['Microsoft Edge', 'edge://extensions'],
    ['Brave Browser', 'brave://extensions'],
    ['Arc', 'arc://extensions'],
    ['Opera', 'opera://extensions'],
    ['Firefox', null],
    ['', null],
  ])("finds %j's extensions page at %j", (browser, page) => {
    expect(extensionsPage(browser)).toBe(page);
  });

  it.each([
    ['windows', 'Edge, Chrome & other browsers', /^For Edge, Chrome, Brave, Arc or Opera, install/],
    ['macos', 'Chrome & other browsers', /^Safari works on its own\. For Chrome, Edge, Brave, Arc or Opera, install/],
    ['linux', 'Chrome & other browsers', /^Safari works on its own\./],
  ] as const)('heads the row on %s with "%s"', (os, heading, text) => {
    expect(bridgeHeading(os)).toBe(heading);
    expect(bridgeText(os)).toMatch(text);
  });
});

describe('the browser part of the first-run step', () => {
  it.each([
    ['windows', ['Edge or Chrome']],
    ['macos', ['Safari', 'Chrome']],
    ['linux', ['Safari', 'Chrome']],
  ] as const)('offers on %s %j', (os, labels) => {
    expect(stepBrowsers(os).map((option) => option.label)).toEqual(labels);
  });

  it.each<[StepBrowser[], boolean, boolean, boolean]>([
    [[], true, true, false],
    [['safari'], false, true, false],
    [['safari'], true, false, true],
    [['chrome'], true, false, false],
    [['chrome'], false, true, true],
    [['safari', 'chrome'], true, false, false],
    [['safari', 'chrome'], false, true, false],
    [['safari', 'chrome'], true, true, true],
  ])(
    'with %j chosen, Safari done %s and the extension connected %s, ready is %s',
    (chosen, safariDone, connected, ready) => {
      expect(browsersReady({ chosen: new Set(chosen), safariDone, extensionConnected: connected })).toBe(ready);
    },
  );
});
