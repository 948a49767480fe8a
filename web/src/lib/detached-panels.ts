// Panels torn out of the main window into windows of their own: detaching
// and docking (`useDetachable`), and the main window's side (the registry kept
// from the panels' messages, the list of detached chats in page storage, the
// replays of other windows' store calls, and reopening detached chats).
import { useCallback, useMemo } from 'react';
import { systemClock, type Clock } from './clock';
import { type Unlisten } from './native/bridge';
import { isDesktopShell } from './native/native-call';
import {
  closeWindow,
  createWebviewWindow,
  currentWindowLabel,
  destroyWindow,
  emitTo,
  getAllWindows,
  onShellEvent,
  PANEL_DETACHED,
  PANEL_DOCK_REQUEST,
  PANEL_DOCKED,
  type PanelDetached,
  type PanelRef,
  type WebviewWindowOptions,
} from './native/window';
import { CONFIG_REQUEST_XWIN_EVENT } from './page/config-request';
import { MAIN_WINDOW_LABEL, replayCrossWindow } from './page/cross-window';
import { pageStorage, type KeyValueStorage } from './page/page-storage';
import { detachedChatIds, panelKey, useDetachedPanels } from '../stores/detached-panels';

export const DETACHED_CHATS_KEY = 'olvy_detached_chats';
export const RESTORED_CHAT_TITLE = 'Chat — Olvy OS';
export const RESTORE_DELAY_MS = 500;
export const REDETACH_DELAY_MS = 100;
export const DOCK_CLOSE_DELAY_MS = 150;
const CROSS_WINDOW_EVENTS = ['xwin:notify', 'xwin:swarm', CONFIG_REQUEST_XWIN_EVENT] as const;

/** "detached-" + type + "-" + the id with every character but letters, digits, "-" and "_" made "-". */
export function panelWindowLabel(panelType: string, panelId: string): string {
  return `detached-${panelType}-${panelId.replace(/[^A-Za-z0-9_-]/g, '-')}`;
}

/** What panels need of the shell; the real one outside tests. */
export interface PanelShell {
  inShell(): boolean;
  /** This page's window label; null when unknown. */
  label(): string | null;
  create(label: string, options: WebviewWindowOptions): Promise<void>;
  destroy(label?: string): Promise<void>;
  close(): Promise<void>;
  labels(): Promise<string[]>;
  emitTo(target: string, event: string, payload: unknown): Promise<void>;
  listen<T>(event: string, callback: (payload: T) => void): Promise<Unlisten>;
  /** Outside the shell: a browser window; null when the browser refused it. */
  openPopup(url: string, name: string, features: string): Window | null;
  /** The address of this page. */
  pathname(): string;
}

export const realPanelShell: PanelShell = {
  inShell: isDesktopShell,
  label: currentWindowLabel,
  create: createWebviewWindow,
  destroy: destroyWindow,
  close: () => closeWindow(),
  labels: getAllWindows,
  emitTo,
  listen: onShellEvent,
  openPopup: (url, name, features) => window.open(url, name, features),
  pathname: () => window.location.pathname,
};

export interface PanelEnv {
  shell: PanelShell;
  clock: Clock;
  storage: KeyValueStorage;
}

const realEnv: PanelEnv = { shell: realPanelShell, clock: systemClock, storage: pageStorage };
const wait = (clock: Clock, ms: number) => new Promise<void>((resolve) => clock.setTimeout(resolve, ms));

function emitToMainFrom(env: PanelEnv, event: string, payload: unknown): Promise<void> {
  if (!env.shell.inShell()) return Promise.resolve();
  return env.shell.emitTo(MAIN_WINDOW_LABEL, event, payload).catch((error: unknown) => {
    console.warn(`[detachable] could not send ${event} to the main window`, error);
  });
}

export interface DetachableOptions {
  panelType: string;
  panelId: string;
  defaultTitle: string;
  defaultWidth?: number;
  defaultHeight?: number;
  minWidth?: number;
  minHeight?: number;
}

export function isDetachedPage(env: PanelEnv = realEnv): boolean {
  return env.shell.pathname().startsWith('/detached/');
}

/** Opens the panel in a window of its own, replacing one that has its label. */
export async function detachPanel(options: DetachableOptions, env: PanelEnv = realEnv): Promise<void> {
  if (isDetachedPage(env)) return;
  const { panelType, panelId } = options;
  const label = panelWindowLabel(panelType, panelId);
  const url = `/detached/${panelType}/${encodeURIComponent(panelId)}`;
  const width = options.defaultWidth ?? 600;
  const height = options.defaultHeight ?? 500;
  try {
    if (env.shell.inShell()) {
      await env.shell.destroy(label).catch(() => {});
      await wait(env.clock, REDETACH_DELAY_MS);
      await env.shell.create(label, {
        url,
        title: options.defaultTitle,
        width,
        height,
        minWidth: options.minWidth ?? 320,
        minHeight: options.minHeight ?? 200,
        decorations: true,
        visible: true,
        focus: true,
      });
    } else {
      env.shell.openPopup(url, label, `width=${width},height=${height}`);
    }
    await emitToMainFrom(env, PANEL_DETACHED, { panelType, panelId, windowLabel: label } satisfies PanelDetached);
  } catch (error) {
    console.error('[detachable] Error in detach:', error);
  }
}

/** From a detached page: asks main to dock the panel, then closes this window. */
export async function dockPanel(panel: PanelRef, env: PanelEnv = realEnv): Promise<void> {
  if (!isDetachedPage(env)) return;
  await emitToMainFrom(env, PANEL_DOCK_REQUEST, { panelType: panel.panelType, panelId: panel.panelId });
  env.clock.setTimeout(() => {
    if (env.shell.inShell()) {
      env.shell
        .destroy()
        .catch((error: unknown) => console.error('[detachable] Error closing detached window:', error));
    } else {
      window.close();
    }
  }, DOCK_CLOSE_DELAY_MS);
}

export function useDetachable(options: DetachableOptions, env: PanelEnv = realEnv) {
  const { panelType, panelId } = options;
  const detach = useCallback(() => detachPanel(options, env), [options, env]);
  const dock = useCallback(() => dockPanel({ panelType, panelId }, env), [panelType, panelId, env]);
  return useMemo(
    () => ({
      isDetached: isDetachedPage(env),
      detach,
      dock,
      windowLabel: panelWindowLabel(panelType, panelId),
    }),
    [detach, dock, env, panelType, panelId],
  );
}

function readDetachedChats(storage: KeyValueStorage): string[] {
  try {
    const parsed: unknown = JSON.parse(storage.get(DETACHED_CHATS_KEY) ?? '[]');
    return Array.isArray(parsed) ? parsed.filter((id): id is string => typeof id === 'string') : [];
  } catch {
    return [];
  }
}

function isPanelRef(value: unknown): value is PanelRef {
  if (typeof value !== 'object' || value === null) return false;
  const { panelType, panelId } = value as Record<string, unknown>;
  return typeof panelType === 'string' && typeof panelId === 'string';
}

/** Reopens the detached chats listed in page storage, skipping a window already open. */
export async function restoreDetachedChats(env: PanelEnv = realEnv): Promise<void> {
  try {
    const open = new Set(await env.shell.labels());
    for (const id of readDetachedChats(env.storage)) {
      const label = panelWindowLabel('chat', id);
      if (open.has(label)) continue;
      await env.shell.create(label, {
        url: `/detached/chat/${encodeURIComponent(id)}`,
        title: RESTORED_CHAT_TITLE,
        width: 420,
        height: 650,
        minWidth: 320,
        minHeight: 200,
        decorations: true,
        visible: true,
      });
    }
  } catch (error) {
    console.error('[workspace] Failed to restore detached windows:', error);
  }
}

/**
 * The main window's side, run once when it is first shown: the registry from
 * page storage, the panel messages, the replays, the list kept in storage and
 * the restore. Returns what stops it.
 */
export function startMainWindowPanels(env: PanelEnv = realEnv): () => void {
  const registry = useDetachedPanels.getState();
  for (const id of readDetachedChats(env.storage)) registry.addPanel(panelKey('chat', id));

  let stopped = false;
  const stops: Unlisten[] = [];
  const keep = (pending: Promise<Unlisten>) =>
    void pending.then((stop) => (stopped ? stop() : stops.push(stop))).catch(() => {});
  keep(
    env.shell.listen<unknown>(PANEL_DETACHED, (payload) => {
      if (isPanelRef(payload)) useDetachedPanels.getState().addPanel(panelKey(payload.panelType, payload.panelId));
    }),
  );
  keep(
    env.shell.listen<unknown>(PANEL_DOCK_REQUEST, (payload) => {
      if (!isPanelRef(payload)) return;
      useDetachedPanels.getState().removePanel(panelKey(payload.panelType, payload.panelId));
      env.shell
        .emitTo(panelWindowLabel(payload.panelType, payload.panelId), PANEL_DOCKED, payload)
        .catch((error: unknown) => console.warn('[detachable] could not confirm the dock', error));
    }),
  );
  for (const event of CROSS_WINDOW_EVENTS) {
    keep(env.shell.listen<unknown>(event, (payload) => void replayCrossWindow(event, payload)));
  }

  const write = (keys: readonly string[]) => env.storage.set(DETACHED_CHATS_KEY, JSON.stringify(detachedChatIds(keys)));
  write(useDetachedPanels.getState().keys);
  const unsubscribe = useDetachedPanels.subscribe((state, previous) => {
    if (state.keys !== previous.keys) write(state.keys);
  });

  const restore = env.shell.inShell()
    ? env.clock.setTimeout(() => void restoreDetachedChats(env), RESTORE_DELAY_MS)
    : null;
  return () => {
    stopped = true;
    unsubscribe();
    if (restore !== null) env.clock.clearTimeout(restore);
    for (const stop of stops.splice(0)) stop();
  };
}
