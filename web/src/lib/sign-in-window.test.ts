// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { ManualClock, memoryStorage } from '../test/fakes';
import type { WebviewWindowOptions } from './native/window';
import {
  BROWSER_POLL_MS,
  centredOver,
  NUDGE_DISMISSED_KEY,
  openSignInWindow,
  POLL_LIMIT_MS,
  toolkitDisplayName,
  WINDOW_POLL_MS,
  type ConnectReply,
  type SignInEnv,
} from './sign-in-window';

const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};

function fakeEnv(reply: ConnectReply, inShell = true) {
  const clock = new ManualClock();
  clock.time = 1_700_000_000_000;
  const windows = new Map<string, WebviewWindowOptions>();
  let connected = false;
  let destroyedListener: ((payload: { label: string }) => void) | null = null;
  const env: SignInEnv & { windows: typeof windows } = {
    windows,
    inShell: () => inShell,
    connect: vi.fn(async () => reply),
    listIntegrations: vi.fn(async () => [
      { composio_toolkit: 'gmail', status: connected ? 'connected' : 'pending' },
      { composio_toolkit: 'other', status: 'connected' },
    ]),
    createWindow: vi.fn(async (label: string, options: WebviewWindowOptions) => void windows.set(label, options)),
    destroyWindow: vi.fn(async (label: string) => {
      windows.delete(label);
      destroyedListener?.({ label });
    }),
    outerPosition: async () => ({ x: 100, y: 50 }),
    outerSize: async () => ({ width: 1440, height: 900 }),
    scaleFactor: async () => 2,
    onWindowDestroyed: async (callback) => {
      destroyedListener = callback;
      return () => (destroyedListener = null);
    },
    openExternal: vi.fn(async () => {}),
    openBrowserWindow: vi.fn(() => null),
    clock,
    storage: memoryStorage(),
  };
  const advance = async (ms: number) => {
    for (let step = 0; step < ms; step += 500) {
      clock.advance(Math.min(500, ms - step));
      await flush();
    }
  };
  return {
    env,
    clock,
    advance,
    connect: () => (connected = true),
    userCloses: (label: string) => {
      windows.delete(label);
      destroyedListener?.({ label });
    },
  };
}

const auth = { auth_url: 'https://auth.example.com/start?state=s1' };

describe('the sign-in window', () => {
  it('centres 480 × 640 over the window by its outer position, size and scale', () => {
    expect(centredOver({ x: 100, y: 50 }, { width: 1440, height: 900 }, 2)).toEqual({ x: 170, y: -70 });
    expect(centredOver({ x: 0, y: 0 }, { width: 1440, height: 900 }, 1)).toEqual({ x: 480, y: 130 });
  });

  it('opens "oauth-<toolkit>-<ms>" fixed-size on top, and on connection stops, destroys it and follows up', async () => {
    const { env, advance, connect } = fakeEnv(auth);
    const outcome = await openSignInWindow({ toolkit: 'gmail', caller: 'nudge' }, env);
    expect(outcome).toMatchObject({ kind: 'window', label: 'oauth-gmail-1700000000000' });
    expect(env.windows.get('oauth-gmail-1700000000000')).toEqual({
      url: 'https://auth.example.com/start?state=s1',
      title: 'Connect gmail',
      width: 480,
      height: 640,
      x: 170,
      y: -70,
      resizable: false,
      alwaysOnTop: true,
    });
    await advance(WINDOW_POLL_MS);
    expect(env.listIntegrations).toHaveBeenCalledTimes(1);
    connect();
    await advance(WINDOW_POLL_MS);
    expect(env.windows.size).toBe(0);
    expect(JSON.parse(env.storage.get(NUDGE_DISMISSED_KEY) ?? '')).toEqual(['gmail']);
    await advance(WINDOW_POLL_MS * 4);
    expect(env.listIntegrations).toHaveBeenCalledTimes(2);
  });

  it('stops at the next tick once the user has closed the window', async () => {
    const { env, advance, userCloses } = fakeEnv(auth);
    await openSignInWindow({ toolkit: 'gmail', caller: 'card', displayName: 'Gmail' }, env);
    expect(env.windows.get('oauth-gmail-1700000000000')?.title).toBe('Connect Gmail');
    await advance(WINDOW_POLL_MS);
    userCloses('oauth-gmail-1700000000000');
    await advance(WINDOW_POLL_MS * 5);
    expect(env.listIntegrations).toHaveBeenCalledTimes(1);
  });

  it('stops after 5 minutes and leaves the window open', async () => {
    const { env, advance } = fakeEnv(auth);
    await openSignInWindow({ toolkit: 'gmail', caller: 'integrations' }, env);
    await advance(POLL_LIMIT_MS);
    const polls = vi.mocked(env.listIntegrations).mock.calls.length;
    // Every 1.5 s before the 5 minutes are up; the tick at 5 minutes only stops.
    expect(polls).toBe(POLL_LIMIT_MS / WINDOW_POLL_MS - 1);
    await advance(WINDOW_POLL_MS * 10);
    expect(env.listIntegrations).toHaveBeenCalledTimes(polls);
    expect(env.windows.has('oauth-gmail-1700000000000')).toBe(true);
    expect(env.destroyWindow).not.toHaveBeenCalled();
  });

  it('keeps polling through failed polls', async () => {
    const { env, advance, connect } = fakeEnv(auth);
    const followUp = vi.fn();
    vi.mocked(env.listIntegrations).mockRejectedValueOnce(new Error('offline'));
    await openSignInWindow({ toolkit: 'gmail', caller: 'integrations', onConnected: followUp }, env);
    await advance(WINDOW_POLL_MS);
    connect();
    await advance(WINDOW_POLL_MS);
    expect(followUp).toHaveBeenCalledTimes(1);
  });
});

describe('what opens', () => {
  it.each([
    ['https://user:pass@auth.example.com/x'],
    ['https://user@auth.example.com/x'],
    ['http://auth.example.com/x'],
    ['javascript:alert(1)'],
  ])('a refused address %s opens nothing and fails', async (address) => {
    const { env } = fakeEnv({ auth_url: address });
    await expect(openSignInWindow({ toolkit: 'gmail', caller: 'integrations' }, env)).rejects.toThrow();
    expect(env.createWindow).not.toHaveBeenCalled();
    expect(env.openExternal).not.toHaveBeenCalled();
  });

  it('the integrations view opens a browser toolkit with the system opener and polls every 2 s', async () => {
    const { env, advance, connect } = fakeEnv(auth);
    const followUp = vi.fn();
    const outcome = await openSignInWindow({ toolkit: 'slack', caller: 'integrations', onConnected: followUp }, env);
    expect(outcome.kind).toBe('browser');
    expect(env.openExternal).toHaveBeenCalledWith('https://auth.example.com/start?state=s1');
    expect(env.createWindow).not.toHaveBeenCalled();
    await advance(BROWSER_POLL_MS);
    expect(env.listIntegrations).toHaveBeenCalledTimes(1);
    expect(followUp).not.toHaveBeenCalled();
    connect();
    vi.mocked(env.listIntegrations).mockResolvedValue([{ composio_toolkit: 'slack', status: 'connected' }]);
    await advance(BROWSER_POLL_MS);
    expect(followUp).toHaveBeenCalledTimes(1);
  });

  it('the chat entry points use the window even for a browser toolkit', async () => {
    const { env } = fakeEnv(auth);
    await openSignInWindow({ toolkit: 'slack', caller: 'card' }, env);
    expect(env.createWindow).toHaveBeenCalledTimes(1);
    expect(env.openExternal).not.toHaveBeenCalled();
  });

  it('hands back needs_api_key to the integrations view with a display name', async () => {
    const { env } = fakeEnv({ needs_api_key: true });
    await expect(openSignInWindow({ toolkit: 'google_drive', caller: 'integrations' }, env)).resolves.toEqual({
      kind: 'needs-api-key',
      displayName: 'Google Drive',
    });
    expect(toolkitDisplayName('x')).toBe('X');
  });

  it('opens nothing without an address, and the nudge fails outside the shell', async () => {
    const { env } = fakeEnv({});
    await expect(openSignInWindow({ toolkit: 'gmail', caller: 'integrations' }, env)).resolves.toEqual({
      kind: 'nothing',
    });
    const outside = fakeEnv(auth, false).env;
    await expect(openSignInWindow({ toolkit: 'gmail', caller: 'nudge' }, outside)).rejects.toThrow();
    expect(outside.connect).not.toHaveBeenCalled();
  });

  it('outside the shell the chat card opens "olvy-oauth" 600 × 700 without polling', async () => {
    const { env, advance } = fakeEnv(auth, false);
    await openSignInWindow({ toolkit: 'gmail', caller: 'card' }, env);
    expect(env.openBrowserWindow).toHaveBeenCalledWith(
      'https://auth.example.com/start?state=s1',
      'olvy-oauth',
      'width=600,height=700',
    );
    await advance(BROWSER_POLL_MS * 3);
    expect(env.listIntegrations).not.toHaveBeenCalled();
  });
});
