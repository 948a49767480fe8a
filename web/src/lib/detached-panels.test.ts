import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Clock, TimerHandle } from './clock';
import type { WebviewWindowOptions } from './native/window';
import {
  DETACHED_CHATS_KEY,
  detachPanel,
  dockPanel,
  panelWindowLabel,
  restoreDetachedChats,
  startMainWindowPanels,
  type PanelEnv,
  type PanelShell,
} from './detached-panels';
import type { KeyValueStorage } from './page/page-storage';
import { useDetachedPanels } from '../stores/detached-panels';

// A shell with windows by label; each page listens and emits as its own window.
class FakeShell {
  windows = new Map<string, WebviewWindowOptions>([['main', { url: '/' }]]);
  created: string[] = [];
  destroyed: string[] = [];
  delivered: Array<[string, string, unknown]> = [];
  private listeners = new Map<string, Array<[string, (payload: unknown) => void]>>();

  page(label: string, pathname: string): PanelShell {
    return {
      inShell: () => true,
      label: () => label,
      create: async (target, options) => {
        if (this.windows.has(target)) throw new Error(`A window labelled '${target}' already exists.`);
        this.windows.set(target, options);
        this.created.push(target);
      },
      destroy: async (target = label) => {
        if (!this.windows.delete(target)) throw new Error(`The window '${target}' is not open any more.`);
        this.destroyed.push(target);
      },
      close: async () => {},
      labels: async () => [...this.windows.keys()],
      emitTo: async (target, event, payload) => {
        this.delivered.push([target, event, payload]);
        for (const [owner, callback] of this.listeners.get(event) ?? []) if (owner === target) callback(payload);
      },
      listen: async <T>(event: string, callback: (payload: T) => void) => {
        const entry: [string, (payload: unknown) => void] = [label, callback as (payload: unknown) => void];
        this.listeners.set(event, [...(this.listeners.get(event) ?? []), entry]);
        return () =>
          this.listeners.set(
            event,
            (this.listeners.get(event) ?? []).filter((e) => e !== entry),
          );
      },
      openPopup: () => null,
      pathname: () => pathname,
    };
  }
}

class ManualClock implements Clock {
  time = 0;
  private timers: Array<{ at: number; run: () => void; id: number }> = [];
  private next = 0;
  now = () => this.time;
  setTimeout = (run: () => void, ms: number) => {
    const id = ++this.next;
    this.timers.push({ at: this.time + ms, run, id });
    return id as unknown as TimerHandle;
  };
  clearTimeout = (handle: TimerHandle) => {
    this.timers = this.timers.filter((t) => t.id !== (handle as unknown as number));
  };
  async advance(ms: number) {
    const end = this.time + ms;
    await flush();
    for (;;) {
      const due = this.timers.filter((t) => t.at <= end).sort((a, b) => a.at - b.at)[0];
      if (!due) break;
      this.timers = this.timers.filter((t) => t !== due);
      this.time = due.at;
      due.run();
      await flush();
    }
    this.time = end;
    await flush();
  }
}

const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};

function memoryStorage(initial: Record<string, string> = {}): KeyValueStorage & { data: Map<string, string> } {
  const data = new Map(Object.entries(initial));
  return {
    data,
    get: (key) => data.get(key) ?? null,
    set: (key, value) => void data.set(key, value),
    remove: (key) => void data.delete(key),
  };
}

let stop: (() => void) | undefined;
beforeEach(() => useDetachedPanels.setState({ keys: [] }));
afterEach(() => {
  stop?.();
  stop = undefined;
});

function twoPages(stored: Record<string, string> = {}) {
  const shell = new FakeShell();
  const clock = new ManualClock();
  const storage = memoryStorage(stored);
  const main: PanelEnv = { shell: shell.page('main', '/'), clock, storage };
  stop = startMainWindowPanels(main);
  return { shell, clock, storage, main };
}

describe('window labels', () => {
  it.each([
    ['chat', 'a.b c', 'detached-chat-a-b-c'],
    ['canvas', 'x_y-1', 'detached-canvas-x_y-1'],
    ['artifact', 'é/..', 'detached-artifact-----'],
  ])('%s %j → %s', (type, id, label) => expect(panelWindowLabel(type, id)).toBe(label));
});

describe('detaching and docking between the main window and a detached one', () => {
  it('detach opens the window, tells main and lists the chat; dock removes it and confirms', async () => {
    const { shell, clock, storage, main } = twoPages();
    await flush();
    const detaching = detachPanel({ panelType: 'chat', panelId: 'a.b c', defaultTitle: 'Chat — Ada' }, main);
    await clock.advance(100);
    await detaching;
    expect(shell.windows.get('detached-chat-a-b-c')).toMatchObject({
      url: '/detached/chat/a.b%20c',
      title: 'Chat — Ada',
      width: 600,
      height: 500,
      minWidth: 320,
      minHeight: 200,
    });
    expect(shell.delivered).toContainEqual([
      'main',
      'panel:detached',
      { panelType: 'chat', panelId: 'a.b c', windowLabel: 'detached-chat-a-b-c' },
    ]);
    expect(JSON.parse(storage.get(DETACHED_CHATS_KEY) ?? '')).toEqual(['a.b c']);
    expect(useDetachedPanels.getState().isDetached('chat', 'a.b c')).toBe(true);

    const panel: PanelEnv = { shell: shell.page('detached-chat-a-b-c', '/detached/chat/a.b%20c'), clock, storage };
    await dockPanel({ panelType: 'chat', panelId: 'a.b c' }, panel);
    expect(JSON.parse(storage.get(DETACHED_CHATS_KEY) ?? '')).toEqual([]);
    expect(shell.delivered.at(-1)).toEqual([
      'detached-chat-a-b-c',
      'panel:docked',
      { panelType: 'chat', panelId: 'a.b c' },
    ]);
    await clock.advance(150);
    expect(shell.windows.has('detached-chat-a-b-c')).toBe(false);
  });

  it('detaching twice replaces the first window', async () => {
    const { shell, clock, main } = twoPages();
    for (let i = 0; i < 2; i++) {
      const detaching = detachPanel({ panelType: 'canvas', panelId: 'c1', defaultTitle: 'Canvas' }, main);
      await clock.advance(100);
      await detaching;
    }
    expect(shell.created).toEqual(['detached-canvas-c1', 'detached-canvas-c1']);
    expect(shell.destroyed).toEqual(['detached-canvas-c1']);
    expect(useDetachedPanels.getState().keys).toEqual(['canvas:c1']);
  });

  it('does nothing from a detached page', async () => {
    const { shell, clock, storage } = twoPages();
    const panel: PanelEnv = { shell: shell.page('detached-chat-x', '/detached/chat/x'), clock, storage };
    await detachPanel({ panelType: 'chat', panelId: 'y', defaultTitle: 'Chat' }, panel);
    expect(shell.created).toEqual([]);
  });
});

describe('the main window at start', () => {
  it('restores listed chats after 500 ms at 420 × 650, skipping an open label and ignoring bad storage', async () => {
    const { shell, clock, storage } = twoPages({ [DETACHED_CHATS_KEY]: JSON.stringify(['x', 'open']) });
    shell.windows.set('detached-chat-open', { url: '/detached/chat/open' });
    await clock.advance(499);
    expect(shell.created).toEqual([]);
    await clock.advance(1);
    expect(shell.created).toEqual(['detached-chat-x']);
    expect(shell.windows.get('detached-chat-x')).toMatchObject({
      url: '/detached/chat/x',
      title: 'Chat — Olvy OS',
      width: 420,
      height: 650,
      minWidth: 320,
      minHeight: 200,
    });
    expect(useDetachedPanels.getState().keys).toEqual(['chat:x', 'chat:open']);

    stop?.();
    useDetachedPanels.setState({ keys: [] });
    storage.set(DETACHED_CHATS_KEY, '{not json');
    stop = startMainWindowPanels({ shell: shell.page('main', '/'), clock, storage });
    expect(useDetachedPanels.getState().keys).toEqual([]);
  });

  it('a failed restore is logged and stops the loop', async () => {
    const shell = new FakeShell();
    const storage = memoryStorage({ [DETACHED_CHATS_KEY]: JSON.stringify(['a', 'b']) });
    const page = shell.page('main', '/');
    const create = vi.fn().mockRejectedValue(new Error('no display'));
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await restoreDetachedChats({ shell: { ...page, create }, clock: new ManualClock(), storage });
    expect(create).toHaveBeenCalledTimes(1);
    expect(error).toHaveBeenCalledWith('[workspace] Failed to restore detached windows:', expect.any(Error));
    error.mockRestore();
  });

  it('replays the other windows’ store calls that arrive', async () => {
    const { shell } = twoPages();
    await flush();
    const { replayCrossWindow } = await import('./page/cross-window');
    expect(replayCrossWindow).toBeDefined();
    const panel = shell.page('detached-chat-x', '/detached/chat/x');
    const { useNotificationStore } = await import('../stores/notification-store');
    useNotificationStore.setState({ notifications: [] });
    const notification = { id: 'n1', type: 'info', agentName: 'A', summary: 's', timestamp: '2030-01-01T00:00:00Z' };
    await panel.emitTo('main', 'xwin:notify', { action: 'push', args: [notification] });
    await panel.emitTo('main', 'xwin:notify', { action: 'push', args: [notification] });
    expect(useNotificationStore.getState().notifications).toEqual([notification]);
  });

  it('raises a detached window’s request to the assistant in the main window', async () => {
    const { shell } = twoPages();
    await flush();
    const { CONFIG_REQUEST_EVENT } = await import('./page/config-request');
    const heard: unknown[] = [];
    const listen = (event: Event) => heard.push((event as CustomEvent).detail);
    window.addEventListener(CONFIG_REQUEST_EVENT, listen);
    try {
      const panel = shell.page('detached-dashboard-d1', '/detached/dashboard/d1');
      const request = { source: 'add_widget', message: 'show the weather' };
      await panel.emitTo('main', 'xwin:config-request', request);
      expect(heard).toEqual([request]);
    } finally {
      window.removeEventListener(CONFIG_REQUEST_EVENT, listen);
    }
  });
});
