// The calling window as the shell shows it: its page zoom, the scale of its
// screen, its moves and resizes, the menu's zoom and navigation items, and
// the system opener.
import { call, invokeNative, subscribe } from './native-call';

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
/** The menu's zoom items: a factor as text ("0.5" to "2.0"). */
export const onMenuZoom = subscribe<unknown>('menu-zoom');
/** The menu's navigation items: where to go ("settings"). */
export const onMenuNavigate = subscribe<unknown>('menu-navigate');
