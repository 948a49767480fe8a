// Outside the desktop shell: no host answers the bridge's probe in this page.
import { http, HttpResponse } from 'msw';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../test/cloud';
import { CALL_EVENT, NO_HOST } from './bridge';
import * as native from './index';

let calls = 0;
const countCall = () => (calls += 1);

beforeEach(() => {
  calls = 0;
  document.addEventListener(CALL_EVENT, countCall);
});
afterEach(() => {
  document.removeEventListener(CALL_EVENT, countCall);
  vi.restoreAllMocks();
});

describe('native wrappers outside the desktop shell', () => {
  it('say they are not in the desktop shell', () => {
    expect(native.isDesktopShell()).toBe(false);
  });

  const refusing: Array<[string, () => Promise<unknown>, string]> = [
    ['accessibilityRequest', () => native.accessibilityRequest(), 'local_accessibility_request'],
    ['accessibilityStatus', () => native.accessibilityStatus(), 'local_accessibility_status'],
    ['keshDrivingResume', () => native.keshDrivingResume(), 'local_driving_resume'],
    ['keshPanicStop', () => native.keshPanicStop(), 'local_panic_stop'],
    ['keshWatchNotes', () => native.keshWatchNotes(), 'local_watch_notes'],
    ['keshWatchStop', () => native.keshWatchStop(), 'local_watch_stop'],
    ['browserDefault', () => native.browserDefault(), 'browser_default'],
    ['browserMediaPlaying', () => native.browserMediaPlaying(), 'browser_media_playing'],
    ['chromiumPairingCode', () => native.chromiumPairingCode(), 'chromium_pairing_code'],
    ['chromiumStatus', () => native.chromiumStatus(), 'chromium_status'],
    ['connectApp', () => native.connectApp('Notes', 'read'), 'local_connect_app'],
    ['ensureFolderAccess', () => native.ensureFolderAccess('/tmp', 'write'), 'local_ensure_folder'],
    ['openFileDialog', () => native.openFileDialog({ multiple: true, filters: [] }), 'plugin:dialog|open'],
    ['grantApp', () => native.grantApp('Notes'), 'local_grant_app'],
    ['listAppGrants', () => native.listAppGrants(), 'local_list_app_grants'],
    ['localAppIcon', () => native.localAppIcon('Notes'), 'local_app_icon'],
    ['microphoneRequest', () => native.microphoneRequest(), 'local_microphone_request'],
    ['microphoneStatus', () => native.microphoneStatus(), 'local_microphone_status'],
    ['openAccessibilitySettings', () => native.openAccessibilitySettings(), 'local_open_accessibility_settings'],
    ['openApp', () => native.openApp('Notes', 'Juno'), 'local_open_app'],
    ['openMicrophoneSettings', () => native.openMicrophoneSettings(), 'local_open_microphone_settings'],
    ['openScreenRecordingSettings', () => native.openScreenRecordingSettings(), 'local_open_screen_recording_settings'],
    ['respondToGrantRequest', () => native.respondToGrantRequest('n1', true), 'local_grant_request_respond'],
    ['revokeApp', () => native.revokeApp('com.example.notes'), 'local_revoke_app'],
    ['screenRecordingRequest', () => native.screenRecordingRequest(), 'local_screen_recording_request'],
    ['screenRecordingStatus', () => native.screenRecordingStatus(), 'local_screen_recording_status'],
  ];

  it.each(refusing)('%s rejects with the not-available error naming its command', async (_name, run, cmd) => {
    let promise: Promise<unknown> | undefined;
    expect(() => (promise = run())).not.toThrow();
    await expect(promise).rejects.toThrow(`Olvy OS desktop shell not available — ${cmd} requires desktop app`);
    expect(calls).toBe(0);
  });

  const fixed: Array<[string, () => Promise<unknown>, unknown]> = [
    ['compactSession', () => native.compactSession('h1', 'summary', 'https://x', 'jwt', 'c1'), false],
    [
      'getWorkspaceInfo',
      () => native.getWorkspaceInfo(),
      {
        root_path: '~/VeziRA',
        workspace_path: '~/VeziRA/workspace',
        exists: false,
        granted_folders: [],
        storage_bytes: 0,
      },
    ],
    ['grantFolderAccess', () => native.grantFolderAccess('/tmp', 'Temp'), []],
    ['isPathAccessible', () => native.isPathAccessible('/tmp'), false],
    ['killAllSessions', () => native.killAllSessions(), undefined],
    ['killSession', () => native.killSession('h1'), false],
    ['revokeFolderAccess', () => native.revokeFolderAccess('/tmp'), []],
    [
      'runPrompt',
      () => native.runPrompt('sys', 'hi', 'm1'),
      {
        success: false,
        result_text: '',
        error: 'BYO Sub requires the Olvy OS desktop app',
        compaction_pending: false,
      },
    ],
  ];

  it.each(fixed)('%s resolves its fixed fallback without a host call', async (_name, run, expected) => {
    await expect(run()).resolves.toEqual(expected);
    expect(calls).toBe(0);
  });

  it('openFileNatively writes the failure to the console and resolves', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await expect(native.openFileNatively('/tmp/a.txt')).resolves.toBeUndefined();
    expect(error).toHaveBeenCalledWith('[native-bridge] Failed to open file natively:', expect.any(Error));
  });

  it("getWarmSessions goes to the bridge without the desktop test and fails with the bridge's error", async () => {
    await expect(native.getWarmSessions()).rejects.toThrow(NO_HOST);
  });

  it.each([
    ['listenForTokens', native.listenForTokens],
    ['listenForToolBoundary', native.listenForToolBoundary],
    ['listenForContentDone', native.listenForContentDone],
    ['listenForAuthError', native.listenForAuthError],
    ['listenForBrowserExtension', native.listenForBrowserExtension],
    ['listenForKeshDriving', native.listenForKeshDriving],
    ['listenForKeshWatching', native.listenForKeshWatching],
    ['listenForKeshGrantRequests', native.listenForKeshGrantRequests],
  ])('%s resolves to a stop function that does nothing, however often called', async (_name, subscribe) => {
    const callback = vi.fn();
    const stop = await subscribe(callback);
    expect(() => {
      stop();
      stop();
      stop();
    }).not.toThrow();
    expect(callback).not.toHaveBeenCalled();
  });
});

describe('Claude Code wrappers ask the cloud outside the desktop shell', () => {
  const connection = {
    binary_exists: true,
    binary_path: '/usr/local/bin/claude',
    auth_exists: true,
    subscription_type: 'max',
    billing_mode: 'byo',
    inference_mode: 'claude_code',
  };

  it('build their answers from the cloud reply', async () => {
    cloud.use(
      http.get(at('/dev/claude-code/connection'), () => HttpResponse.json(connection)),
      http.post(at('/dev/claude-code/test'), () => HttpResponse.json({ status: 'ok', version: '1.2.3' })),
    );
    await expect(native.detectClaudeCode()).resolves.toEqual({
      found: true,
      binary_path: '/usr/local/bin/claude',
      version: null,
      checked_paths: [],
    });
    await expect(native.getClaudeAuth()).resolves.toEqual({
      authenticated: true,
      subscription_type: 'max',
      rate_limit_tier: null,
      account_email: null,
      expires_at: null,
      token_valid: true,
    });
    await expect(native.getBillingMode()).resolves.toEqual({
      billing_mode: 'byo',
      inference_mode: 'claude_code',
      show_claude_code_settings: true,
      local_claude_available: true,
    });
    await expect(native.testClaudeConnection('/usr/local/bin/claude')).resolves.toEqual({
      success: true,
      version: '1.2.3',
      error: null,
      latency_ms: 0,
    });
  });

  it('give their fixed answers when the cloud fails', async () => {
    cloud.use(
      http.get(at('/dev/claude-code/connection'), () => HttpResponse.json({ detail: 'down' }, { status: 503 })),
      http.post(at('/dev/claude-code/test'), () => HttpResponse.json({ detail: 'down' }, { status: 503 })),
    );
    await expect(native.detectClaudeCode()).resolves.toEqual({
      found: false,
      binary_path: null,
      version: null,
      checked_paths: [],
    });
    await expect(native.getClaudeAuth()).resolves.toEqual({
      authenticated: false,
      subscription_type: null,
      rate_limit_tier: null,
      account_email: null,
      expires_at: null,
      token_valid: false,
    });
    await expect(native.getBillingMode()).resolves.toEqual({
      billing_mode: 'standard',
      inference_mode: 'all_api',
      show_claude_code_settings: false,
      local_claude_available: false,
    });
    await expect(native.testClaudeConnection()).resolves.toEqual({
      success: false,
      version: null,
      error: 'API 503: {"detail":"down"}',
      latency_ms: 0,
    });
  });
});

describe('host platform outside the desktop shell', () => {
  it('guesses from the user agent, with no architecture, and has no capabilities', async () => {
    const expected = native.osFromUserAgent(navigator.userAgent);
    await expect(native.getHostPlatform()).resolves.toEqual({ os: expected, arch: '' });
    expect(native.currentOs()).toBe(expected);
    await expect(native.getLocalCapabilities()).resolves.toBeNull();
    expect(calls).toBe(0);
  });

  it.each<[string, string, native.HostOs]>([
    ['Windows and Linux both named', 'Mozilla/5.0 (Windows NT 10.0; Linux x86_64)', 'windows'],
    ['a Mac', 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', 'macos'],
    ['an X11 desktop', 'Mozilla/5.0 (X11; FreeBSD amd64)', 'linux'],
    ['Linux', 'Mozilla/5.0 (linux) jsdom', 'linux'],
    ['nothing known', 'SomeAgent/1.0', 'unknown'],
  ])('reads %s', (_label, agent, os) => {
    expect(native.osFromUserAgent(agent)).toBe(os);
  });

  it('names an unknown OS "desktop" to the cloud and gives it the Mac words', () => {
    expect(native.platformLabel('unknown')).toBe('desktop');
    expect(native.platformLabel('linux')).toBe('linux');
    expect(native.platformWords('unknown')).toEqual(native.platformWords('macos'));
    expect(native.platformWords('windows').settingsApp).toBe('Windows Settings');
    expect(native.platformWords('linux').fileManager).toBe('Files');
  });
});
