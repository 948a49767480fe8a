// Log forwarding: the pure steps, and the forwarding inside and outside the shell.
import { afterAll, beforeAll, beforeEach, describe, expect, it, onTestFinished } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../test/fake-bridge';
import { MAX_FORWARDED_CHARS, TRUNCATION_MARK, redactLogText, shortenLogText, forwardLog } from './forward-log';

let bridge: FakeBridge;

beforeAll(() => {
  bridge = installFakeBridge();
});

afterAll(() => bridge.remove());

beforeEach(() => {
  bridge.calls.length = 0;
  bridge.handle('log_from_webview', () => null);
});

const forwarded = () => bridge.calls.filter((c) => c.cmd === 'log_from_webview').map((c) => c.args);

describe('redactLogText', () => {
  it.each([
    ['password: hunter2 then Bearer abc', 'password=[redacted] then Bearer [redacted]'],
    ['API_KEY = s3cr3t done', 'API_KEY=[redacted] done'],
    ['apikey:zzz', 'apikey=[redacted]'],
    ['Authorization: Bearer abc.def', 'Authorization=[redacted]'],
    ['refresh_token=xyz', 'refresh_token=[redacted]'],
    ['Secret:  Bearer  q', 'Secret=[redacted]'],
    ['bearer   tok', 'Bearer [redacted]'],
    [`key sk-${'a'.repeat(17)} end`, 'key [redacted] end'],
    [`jwt eyJ${'b'.repeat(20)}.c-d_e`, 'jwt [redacted]'],
    [`gh ghp_${'C'.repeat(30)}`, 'gh [redacted]'],
    [`chat xoxb-${'1'.repeat(20)}`, 'chat [redacted]'],
    [`short sk-${'a'.repeat(16)}`, `short sk-${'a'.repeat(16)}`],
    ['nothing secret here', 'nothing secret here'],
  ])('%s', (input, expected) => {
    expect(redactLogText(input)).toBe(expected);
  });
});

describe('shortenLogText', () => {
  it('joins white space and trims', () => {
    expect(shortenLogText('  a\n\tb   c  ')).toBe('a b c');
  });

  it('keeps 2,000 characters of a longer text and marks the cut', () => {
    const shortened = shortenLogText('x'.repeat(2500));
    expect(shortened).toBe('x'.repeat(MAX_FORWARDED_CHARS) + TRUNCATION_MARK);
    expect(shortenLogText('y'.repeat(2000))).toBe('y'.repeat(2000));
  });
});

describe('forwardLog', () => {
  it('forwards the redacted line to the host log', async () => {
    await forwardLog('warn', 'updater', 'password: hunter2 then Bearer abc');
    expect(forwarded()).toEqual([
      { level: 'warn', scope: 'updater', message: 'password=[redacted] then Bearer [redacted]' },
    ]);
  });

  it('forwards a 2,500-character message as 2,000 characters and the mark', async () => {
    await forwardLog('info', 'upload', 'z'.repeat(2500));
    expect(forwarded()).toEqual([{ level: 'info', scope: 'upload', message: 'z'.repeat(2000) + ' …[truncated]' }]);
  });

  it('ignores a host that refuses the line', async () => {
    bridge.handle('log_from_webview', () => {
      throw new Error('log is full');
    });
    await expect(forwardLog('error', 'world', 'boom')).resolves.toBeUndefined();
  });

  it('does nothing outside the desktop shell', async () => {
    // The page finds no host, yet anything sent to one is still heard.
    bridge.offered = false;
    onTestFinished(() => void (bridge.offered = true));
    await forwardLog('error', 'updater', 'lost');
    expect(forwarded()).toEqual([]);
  });
});
