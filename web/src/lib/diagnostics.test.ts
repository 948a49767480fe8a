// The copied diagnostics: the exact text, with the log's secrets masked.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { HostError, installFakeBridge, type FakeBridge } from '../test/fake-bridge';

type Diagnostics = typeof import('./diagnostics');

let bridge: FakeBridge;
let diagnostics: Diagnostics;
let tail: string;

beforeAll(async () => {
  bridge = installFakeBridge();
  vi.resetModules();
  diagnostics = await import('./diagnostics');
});

afterAll(() => bridge.remove());

beforeEach(() => {
  bridge.calls.length = 0;
  bridge.handle('plugin:app|version', () => '2.0.12');
  bridge.handle('diagnostics_log_path', () => '/home/ada/.local/share/com.vezira.app/olvy-os.log');
  bridge.handle('read_log_tail', () => tail);
});

function copy() {
  const written: string[] = [];
  const done = diagnostics.copyDiagnostics({
    now: () => new Date('2026-12-16T16:40:00.000Z'),
    platform: () => 'Linux x86_64',
    write: async (text) => void written.push(await text),
  });
  return done.then(() => written);
}

describe('copyDiagnostics', () => {
  it('copies the version, the time, the log path and the redacted tail', async () => {
    tail = '\n[2026-12-16][16:39:58][webview][INFO] [e2e] Authorization: Bearer abc\n[x] sent Bearer abc\n\n';
    expect(await copy()).toEqual([
      'Olvy OS diagnostics — v2.0.12 (Linux x86_64)\n' +
        'Captured 2026-12-16T16:40:00.000Z\n' +
        'Full log: /home/ada/.local/share/com.vezira.app/olvy-os.log\n' +
        '\n' +
        '[2026-12-16][16:39:58][webview][INFO] [e2e] Authorization=[redacted]\n' +
        '[x] sent Bearer [redacted]\n',
    ]);
    expect(bridge.calls.find((c) => c.cmd === 'read_log_tail')?.args).toEqual({ maxBytes: 65536 });
  });

  it.each(['', '  \n\t\n'])('says the log is empty for a tail of %j', async (empty) => {
    tail = empty;
    expect(await copy()).toEqual([
      'Olvy OS diagnostics — v2.0.12 (Linux x86_64)\n' +
        'Captured 2026-12-16T16:40:00.000Z\n' +
        'Full log: /home/ada/.local/share/com.vezira.app/olvy-os.log\n' +
        '\n' +
        '(the log is empty — nothing recorded yet this run)\n',
    ]);
  });

  it('copies nothing when the host cannot read the log', async () => {
    bridge.handle('read_log_tail', () => {
      throw new HostError('The log file could not be read.');
    });
    await expect(copy()).rejects.toBe('The log file could not be read.');
  });
});
