// The main window's page zoom: kept across launches, set from the keyboard
// and the application menu, and kept at the same apparent size when the
// window moves to a screen of another scale. Only inside the desktop shell.
import { useEffect, useRef } from 'react';
import { isDesktopShell } from './native/native-call';
import {
  getScaleFactor,
  onMenuNavigate,
  onMenuZoom,
  onWindowMoved,
  onWindowResized,
  setWebviewZoom,
} from './native/window';
import { pageStorage, type KeyValueStorage } from './page/page-storage';

/** The stored zoom, as text ("1.25"). */
export const ZOOM_LEVEL_KEY = 'olvy-zoom-level';
export const MIN_ZOOM = 0.5;
export const MAX_ZOOM = 2;
const STEP = 0.1;
/** Screens up to this width (CSS pixels) start at 100%; wider ones, or unknown, at 110%. */
export const COMPACT_SCREEN_MAX_WIDTH = 1512;

/** Clamped to 0.5–2 and rounded to two decimals. */
export function clampZoom(zoom: number): number {
  return Math.round(Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom)) * 100) / 100;
}

/** The zoom a screen of this width starts at. */
export function defaultZoom(screenWidth: number | undefined): number {
  return screenWidth !== undefined && screenWidth > 0 && screenWidth <= COMPACT_SCREEN_MAX_WIDTH ? 1 : 1.1;
}

/** The stored zoom when there is a usable one, else the screen's default. */
export function initialZoom(storage: KeyValueStorage, screenWidth: number | undefined): number {
  const stored = storage.get(ZOOM_LEVEL_KEY);
  const value = stored === null || stored.trim() === '' ? NaN : Number(stored);
  return Number.isFinite(value) ? clampZoom(value) : defaultZoom(screenWidth);
}

/** A factor from the menu's payload ("0.75"), or null when it is no number. */
function menuFactor(payload: unknown): number | null {
  if (typeof payload === 'number') return Number.isFinite(payload) ? payload : null;
  if (typeof payload !== 'string' || payload.trim() === '') return null;
  const value = Number(payload);
  return Number.isFinite(value) ? value : null;
}

export interface ZoomEnv {
  readonly storage: KeyValueStorage;
  /** The screen's width in CSS pixels; undefined when not known. */
  readonly screenWidth: () => number | undefined;
  /** Scaled instead when the shell refuses the zoom. */
  readonly root: HTMLElement;
  /** Where the zoom keys are heard. */
  readonly keys: Pick<Window, 'addEventListener' | 'removeEventListener'>;
}

const pageEnv = (): ZoomEnv => ({
  storage: pageStorage,
  screenWidth: () => (typeof screen !== 'undefined' && screen.width > 0 ? screen.width : undefined),
  root: document.documentElement,
  keys: window,
});

/**
 * Applies the stored or default zoom and follows the zoom keys, the menu and
 * the window's screen until the returned stop is called. `navigate` gets the
 * menu's navigation targets ("settings"). Outside the shell it does nothing.
 */
export function startAppZoom(navigate: (view: string) => void, env: ZoomEnv = pageEnv()): () => void {
  if (!isDesktopShell()) return () => {};
  let stopped = false;
  let zoom = initialZoom(env.storage, env.screenWidth());
  let scaled = false;
  let lastScale: number | null = null;
  const unlisteners: Array<() => void> = [];

  const scaleRoot = (factor: number) => {
    const style = env.root.style;
    style.transformOrigin = '0 0';
    style.transform = `scale(${factor})`;
    style.width = `${100 / factor}%`;
    style.height = `${100 / factor}%`;
    scaled = true;
  };
  const unscaleRoot = () => {
    if (!scaled) return;
    const style = env.root.style;
    style.transformOrigin = style.transform = style.width = style.height = '';
    scaled = false;
  };
  // The shell's zoom, or scaling the page itself where the shell refuses.
  const apply = (factor: number, scaleEvenAtOne: boolean) => {
    setWebviewZoom(factor).then(
      () => {
        if (!stopped) unscaleRoot();
      },
      () => {
        if (stopped) return;
        if (factor !== 1 || scaleEvenAtOne) scaleRoot(factor);
        else unscaleRoot();
      },
    );
  };
  const setZoom = (next: number) => {
    zoom = clampZoom(next);
    env.storage.set(ZOOM_LEVEL_KEY, String(zoom));
    apply(zoom, true);
  };

  const onKey = (event: KeyboardEvent) => {
    if (!(event.ctrlKey || event.metaKey)) return;
    let next: number;
    if (event.key === '=' || event.key === '+') next = zoom + STEP;
    else if (event.key === '-') next = zoom - STEP;
    else if (event.key === '0') next = 1;
    else return;
    event.preventDefault();
    setZoom(next);
  };

  const rescale = () => {
    getScaleFactor().then(
      (scale) => {
        if (stopped || typeof scale !== 'number' || !(scale > 0)) return;
        if (lastScale !== null && scale !== lastScale) setZoom((zoom * scale) / lastScale);
        lastScale = scale;
      },
      () => {
        // Without an answer the zoom stays as it is.
      },
    );
  };

  const keep = (pending: Promise<() => void>) => {
    void pending.then((unlisten) => {
      if (stopped) unlisten();
      else unlisteners.push(unlisten);
    });
  };

  apply(zoom, false);
  env.keys.addEventListener('keydown', onKey as EventListener);
  keep(
    onMenuZoom((payload) => {
      const factor = menuFactor(payload);
      if (factor !== null) setZoom(factor);
    }),
  );
  keep(
    onMenuNavigate((payload) => {
      if (typeof payload === 'string') navigate(payload);
    }),
  );
  keep(onWindowMoved(rescale));
  keep(onWindowResized(rescale));
  rescale();

  return () => {
    stopped = true;
    env.keys.removeEventListener('keydown', onKey as EventListener);
    for (const unlisten of unlisteners.splice(0)) unlisten();
  };
}

/** The main window's zoom while the calling view is shown; `navigate` gets the menu's targets. */
export function useAppZoom(navigate: (view: string) => void): void {
  const latest = useRef(navigate);
  useEffect(() => {
    latest.current = navigate;
  });
  useEffect(() => startAppZoom((view) => latest.current(view)), []);
}
