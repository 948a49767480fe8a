// Safe links: which addresses may leave the page, and how they are opened
// inside and outside the desktop shell.
import { afterAll, afterEach, beforeAll, describe, expect, it, onTestFinished, vi } from 'vitest';
import { HostError, installFakeBridge, type FakeBridge } from '../test/fake-bridge';
import { checkExternalUrl, safeInternalPath, safeLinkHref, openExternalUrl, openSafeLink } from './safe-links';

let bridge: FakeBridge;

beforeAll(() => {
  bridge = installFakeBridge();
});

afterAll(() => bridge.remove());

afterEach(() => {
  bridge.calls.length = 0;
  vi.restoreAllMocks();
});

const opened = () => bridge.calls.filter((c) => c.cmd === 'plugin:shell|open').map((c) => c.args.path);
const settle = () => new Promise((done) => setTimeout(done, 0));

describe('checkExternalUrl', () => {
  it.each([
    ['http://example.com/', 'External URL uses disallowed protocol: http:'],
    ['https://u:p@x.test/', 'External URL contains embedded credentials'],
    ['https://u@x.test/', 'External URL contains embedded credentials'],
    ['ftp://files.test/a', 'External URL uses disallowed protocol: ftp:'],
    ['javascript:alert(1)', 'External URL has no hostname'],
    ['http://127.0.0.2/x', 'External URL uses disallowed protocol: http:'],
  ])('refuses %s', (text, reason) => {
    expect(() => checkExternalUrl(text)).toThrow(reason);
  });

  it.each(['http://127.0.0.1:8420/x', 'http://localhost:5173/', 'https://example.com/a?b=c'])('accepts %s', (text) => {
    expect(checkExternalUrl(text).href).toBe(new URL(text).href);
  });

  it('throws on text that is no address', () => {
    expect(() => checkExternalUrl('not an address')).toThrow(TypeError);
  });
});

describe('safeInternalPath and safeLinkHref', () => {
  it.each([
    ['//x', null],
    ['/a\\b', null],
    ['/settings', '/settings'],
    ['  /settings  ', '/settings'],
    ['settings', null],
    ['', null],
    ['https://x.test/', null],
  ])('safeInternalPath(%j) is %j', (text, expected) => {
    expect(safeInternalPath(text)).toBe(expected);
  });

  it.each([
    ['javascript:alert(1)', null],
    ['mailto:a@b.test', 'mailto:a@b.test'],
    ['https://x.test/a', 'https://x.test/a'],
    ['tel:+15550100', 'tel:+15550100'],
    ['sms:+15550100', 'sms:+15550100'],
    ['data:text/html,<b>x</b>', null],
    ['file:///etc/passwd', null],
    ['/relative/path', null],
    ['   ', null],
  ])('safeLinkHref(%j) is %j', (text, expected) => {
    expect(safeLinkHref(text)).toBe(expected);
  });
});

describe('opening links', () => {
  it('hands a safe link to the system opener inside the shell, and nothing else', async () => {
    bridge.handle('plugin:shell|open', () => null);
    const tab = vi.spyOn(window, 'open').mockReturnValue(null);
    openSafeLink('https://x.test/a');
    openSafeLink('javascript:alert(1)');
    await settle();
    expect(opened()).toEqual(['https://x.test/a']);
    expect(tab).not.toHaveBeenCalled();
  });

  it('opens a safe link in a new tab without opener or referrer outside the shell', () => {
    // The page finds no host, yet anything sent to one is still heard.
    bridge.offered = false;
    onTestFinished(() => void (bridge.offered = true));
    const tab = vi.spyOn(window, 'open').mockReturnValue(null);
    openSafeLink('mailto:a@b.test');
    openSafeLink('javascript:alert(1)');
    expect(tab.mock.calls).toEqual([['mailto:a@b.test', '_blank', 'noopener,noreferrer']]);
  });

  it('opens an external address in a new tab when the shell fails, and refuses an unsafe one before either', async () => {
    bridge.handle('plugin:shell|open', () => {
      throw new HostError('The opener failed.');
    });
    const tab = vi.spyOn(window, 'open').mockReturnValue(null);
    await openExternalUrl('https://x.test/b');
    expect(opened()).toEqual(['https://x.test/b']);
    expect(tab.mock.calls).toEqual([['https://x.test/b', '_blank', 'noopener,noreferrer']]);
    await expect(openExternalUrl('http://example.com/')).rejects.toThrow(
      'External URL uses disallowed protocol: http:',
    );
    expect(opened()).toEqual(['https://x.test/b']);
    expect(tab).toHaveBeenCalledTimes(1);
  });
});
