// The calling window as the shell shows it: its page zoom, the scale of its
// screen, its moves and resizes, the menu's zoom and navigation items, and
// the system opener; the windows the interface opens (detached panels,
// sign-in windows) and the events between windows.
import { MAIN_WINDOW_LABEL, isMainWindow as isMainPage, setWindowLink } from '../page/cross-window';
import { windowLabel, type Unlisten } from './bridge';
import { BRIDGE_LOG_PREFIX, call, invokeNative, isDesktopShell, subscribe } from './native-call';

/** Sets this window's page zoom (1 is 100%); rejects when the shell refuses. */
export const setWebviewZoom = (value: number) => invokeNative<void>('plugin:webview|set_webview_zoom', { value });

/** Device pixels per CSS pixel of the screen this window is on. */
export const getScaleFactor = call<number>('plugin:window|scale_factor');

/** Hands a web, mail or telephone address to the system's handler. */
export const openWithSystem = (path: string) => invokeNative<void>('plugin:shell|open', { path });

/** This window moved. */
export const onWindowMoved = subscribe<{ x: number; y: number }>('shell:moved');
/** This window was resized. */
export const onWindowResized = subscribe<{ width: number; height: number }>('shell:resized');
/** Files dragged onto the web view from the desktop; `position` is in window coordinates. */
export interface DragDropEvent {
  readonly type: 'enter' | 'over' | 'drop' | 'leave';
  readonly paths: readonly string[];
  readonly position: { readonly x: number; readonly y: number };
}
/** The web view's own drag-and-drop of desktop files (heard only where the window lets the host take drops). */
export const onDragDropEvent = subscribe<DragDropEvent>('shell:drag-drop');
/** The menu's zoom items: a factor as text ("0.5" to "2.0"). */
export const onMenuZoom = subscribe<unknown>('menu-zoom');
/** The menu's navigation items: where to go ("settings"). */
export const onMenuNavigate = subscribe<unknown>('menu-navigate');

// ---- Windows opened at run time, and events between windows ----

/** The options of a window the interface opens (logical pixels). */
export interface WebviewWindowOptions {
  url: string;
  title?: string;
  width?: number;
  height?: number;
  minWidth?: number;
  minHeight?: number;
  x?: number;
  y?: number;
  center?: boolean;
  decorations?: boolean;
  resizable?: boolean;
  visible?: boolean;
  focus?: boolean;
  alwaysOnTop?: boolean;
}

export const createWebviewWindow = (label: string, options: WebviewWindowOptions) =>
  invokeNative<void>('plugin:webview|create_webview_window', { options: { label, ...options } });
/** Destroys the window `label` (this one without), never asking its page. */
export const destroyWindow = (label?: string) => invokeNative<void>('plugin:window|destroy', label ? { label } : {});
/** Asks the window `label` (this one without) to close, as its close control does. */
export const closeWindow = (label?: string) => invokeNative<void>('plugin:window|close', label ? { label } : {});
/** The window with its frame, in device pixels. */
export const getOuterPosition = (label?: string) =>
  invokeNative<{ x: number; y: number }>('plugin:window|outer_position', label ? { label } : {});
export const getOuterSize = (label?: string) =>
  invokeNative<{ width: number; height: number }>('plugin:window|outer_size', label ? { label } : {});
export const setWindowTitle = (title: string, label?: string) =>
  invokeNative<void>('plugin:window|set_title', label ? { title, label } : { title });
/** The labels of the open windows. */
export const getAllWindows = call<string[]>('plugin:window|get_all_windows');
/** Sends one event to the page of window `target`. */
export const emitTo = (target: string, event: string, payload: unknown) =>
  invokeNative<void>('plugin:event|emit_to', { target, event, payload });

/** A window was destroyed ({label}); every page hears it. */
export const onWindowDestroyed = subscribe<{ label: string }>('shell:destroyed');

/**
 * This window's close requests come here instead of closing it; the page then
 * closes or destroys the window itself. Outside the shell, nothing is heard.
 */
export async function onCloseRequested(callback: () => void): Promise<Unlisten> {
  if (!isDesktopShell()) return () => {};
  const stop = await subscribe<unknown>('shell:close-requested')(() => callback());
  await invokeNative('plugin:event|listen', { event: 'shell:close-requested' });
  return stop;
}

// The label is asked for when needed (the host answers at once); outside the shell it is
// unknown and the page counts as main.
setWindowLink({
  label: () => currentWindowLabel(),
  emitToMain: (event, payload) => void emitToMain(event, payload),
});

/** True in the window "main", and wherever the label is not known. */
export function isMainWindow(): boolean {
  return isMainPage();
}

/** The label of this window; null outside the shell or when it is not known. */
export function currentWindowLabel(): string | null {
  return isDesktopShell() ? windowLabel() : null;
}

/** Sends one shell event to "main"; does nothing outside the shell, and failures are only logged. */
export async function emitToMain(event: string, payload: unknown): Promise<void> {
  if (!isDesktopShell()) return;
  try {
    await emitTo(MAIN_WINDOW_LABEL, event, payload);
  } catch (error) {
    console.warn(`${BRIDGE_LOG_PREFIX} could not send ${event} to the main window`, error);
  }
}

/** Listens for one shell event and hands its payload to `callback`. */
export function onShellEvent<T>(event: string, callback: (payload: T) => void): Promise<Unlisten> {
  return subscribe<T>(event)(callback);
}

export interface PanelRef {
  panelType: string;
  panelId: string;
}
export interface PanelDetached extends PanelRef {
  windowLabel: string;
}

export const PANEL_DETACHED = 'panel:detached';
export const PANEL_DOCK_REQUEST = 'panel:dock-request';
export const PANEL_DOCKED = 'panel:docked';

export const emitPanelDetached = (payload: PanelDetached) => emitToMain(PANEL_DETACHED, payload);
export const requestDock = (payload: PanelRef) => emitToMain(PANEL_DOCK_REQUEST, payload);
/** Confirms a dock to the panel's window; failures are only logged. */
export async function notifyDocked(label: string, payload: PanelRef): Promise<void> {
  if (!isDesktopShell()) return;
  try {
    await emitTo(label, PANEL_DOCKED, payload);
  } catch (error) {
    console.warn(`${BRIDGE_LOG_PREFIX} could not confirm the dock to ${label}`, error);
  }
}
export const onPanelDetached = (callback: (payload: PanelDetached) => void) =>
  onShellEvent<PanelDetached>(PANEL_DETACHED, callback);
export const onDockRequest = (callback: (payload: PanelRef) => void) =>
  onShellEvent<PanelRef>(PANEL_DOCK_REQUEST, callback);
