// Inside the desktop shell: a fake host answers the bridge before the wrappers load.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { HostError, installFakeBridge, type FakeBridge } from '../../test/fake-bridge';

type Native = typeof import('./index');

let bridge: FakeBridge;
let native: Native;

beforeAll(async () => {
  bridge = installFakeBridge();
  vi.resetModules();
  native = await import('./index');
});

afterAll(() => bridge.remove());

beforeEach(() => {
  bridge.calls.length = 0;
});

const sent = (cmd: string) => bridge.calls.filter((c) => c.cmd === cmd).map((c) => c.args);

describe('native wrappers inside the desktop shell', () => {
  it('know they are in the desktop shell', () => {
    expect(native.isDesktopShell()).toBe(true);
  });

  it("pass the host's error sentence through unchanged", async () => {
    bridge.handle('local_accessibility_status', () => {
      throw new HostError('Accessibility is off. Turn it on in the card.');
    });
    await expect(native.accessibilityStatus()).rejects.toBe('Accessibility is off. Turn it on in the card.');
  });

  it('send exactly the argument keys of each command', async () => {
    for (const cmd of [
      'local_connect_app',
      'local_ensure_folder',
      'local_grant_request_respond',
      'is_path_accessible',
      'local_revoke_app',
    ]) {
      bridge.handle(cmd, () => null);
    }
    await native.connectApp('Notes', 'read');
    await native.ensureFolderAccess('/tmp', 'write');
    await native.respondToGrantRequest('n1', false);
    await native.isPathAccessible('/tmp');
    await native.revokeApp('com.example.notes');
    expect(bridge.calls.map((c) => [c.cmd, c.args])).toEqual([
      ['local_connect_app', { app: 'Notes', action: 'read' }],
      ['local_ensure_folder', { path: '/tmp', action: 'write' }],
      ['local_grant_request_respond', { nonce: 'n1', allow: false }],
      ['is_path_accessible', { path: '/tmp' }],
      ['local_revoke_app', { bundleId: 'com.example.notes' }],
    ]);
  });

  it('runPrompt sends only the optional keys that are given and truthy, the connection as its record', async () => {
    bridge.handle('run_prompt', () => ({ success: true, result_text: 'ok', error: null, compaction_pending: false }));
    const connection = { mode: 'ssh', ssh_host: 'box.lan', binary_path: '/opt/claude', model: null };
    await native.runPrompt('sys', 'hi', 'm1', undefined, '', undefined, undefined, undefined, undefined, false);
    await native.runPrompt('sys', 'hi', 'm2', connection, 'h1', 'ctx', 'https://x', 'jwt', 'c1', true, 'volatile');
    const [bare, full] = sent('run_prompt');
    expect(Object.keys(bare ?? {})).toEqual(['systemPrompt', 'userContent', 'messageId']);
    expect(full).toEqual({
      systemPrompt: 'sys',
      userContent: 'hi',
      messageId: 'm2',
      connection: { mode: 'ssh', ssh_host: 'box.lan', binary_path: '/opt/claude', model: null },
      helperId: 'h1',
      turnContext: 'ctx',
      turnContextVolatile: 'volatile',
      apiBaseUrl: 'https://x',
      jwtToken: 'jwt',
      conversationId: 'c1',
      ephemeral: true,
    });
  });

  it('openApp sends the app with the actor, null when none is given, and answers the sentence', async () => {
    bridge.handle('local_open_app', ({ app }) => {
      if (app === 'Terminal') throw new HostError('That app is off-limits.');
      return `Launched ${String(app)}.`;
    });
    await expect(native.openApp('Notes', 'Juno')).resolves.toBe('Launched Notes.');
    await expect(native.openApp('Notes')).resolves.toBe('Launched Notes.');
    await expect(native.openApp('Terminal', null)).rejects.toBe('That app is off-limits.');
    expect(sent('local_open_app')).toEqual([
      { app: 'Notes', actor: 'Juno' },
      { app: 'Notes', actor: null },
      { app: 'Terminal', actor: null },
    ]);
  });

  it('compactSession leaves out empty optional keys', async () => {
    bridge.handle('compact_session', () => true);
    await expect(native.compactSession('h1', 'sum', '', 'jwt')).resolves.toBe(true);
    expect(sent('compact_session')).toEqual([{ helperId: 'h1', summary: 'sum', jwtToken: 'jwt' }]);
  });

  it('killAllSessions ends every warm session and swallows failures', async () => {
    bridge.handle('get_warm_sessions', () => ['a', 'b', 'c']);
    bridge.handle('kill_session', ({ helperId }) => {
      if (helperId === 'b') throw new HostError('No such session.');
      return true;
    });
    await expect(native.killAllSessions()).resolves.toBeUndefined();
    expect(sent('kill_session')).toEqual([{ helperId: 'a' }, { helperId: 'b' }, { helperId: 'c' }]);
  });

  it('asks the host for its platform once however many callers wait', async () => {
    bridge.handle('host_platform', () => ({ os: 'macos', arch: 'x86_64' }));
    const answers = await Promise.all([native.getHostPlatform(), native.getHostPlatform(), native.getHostPlatform()]);
    expect(answers).toEqual(Array(3).fill({ os: 'macos', arch: 'x86_64' }));
    expect(sent('host_platform')).toHaveLength(1);
    expect(native.currentOs()).toBe('macos');
  });

  it('normalises the OS word of the capabilities and shares one lookup', async () => {
    bridge.handle('local_platform_capabilities', () => ({ os: 'darwin', see: true }));
    const [first, second] = await Promise.all([native.getLocalCapabilities(), native.getLocalCapabilities()]);
    expect(first).toEqual({ os: 'unknown', see: true });
    expect(second).toBe(first);
    expect(sent('local_platform_capabilities')).toHaveLength(1);
  });

  it('hands an event payload alone to its listener until stopped', async () => {
    const seen: unknown[] = [];
    const stop = await native.listenForKeshDriving((payload) => seen.push(payload));
    bridge.emit('olvy-driving', { active: true, action: 'Clicking' });
    await vi.waitFor(() => expect(seen).toHaveLength(1));
    stop();
    bridge.emit('olvy-driving', { active: false });
    await new Promise((resolve) => setTimeout(resolve, 5));
    expect(seen).toEqual([{ active: true, action: 'Clicking' }]);
  });
});
