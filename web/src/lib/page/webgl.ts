// Whether the 3D views may draw. Probed once per page; a view that fails to
// draw marks the graphics broken, and the views then show their 2D stand-ins.
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import { pageStorage, type KeyValueStorage } from './page-storage';

export type WebglStatus = 'unknown' | 'available' | 'unavailable' | 'broken' | 'forced-off';

export interface WebglState {
  status: WebglStatus;
  reason: string | null;
  /** The probe's answer; null until it ran. */
  probeResult: boolean | null;
}

const initialWebglState: WebglState = { status: 'unknown', reason: null, probeResult: null };

export const webglStatusStore = createStore<WebglState>()(() => ({ ...initialWebglState }));

export interface ProbeEnv {
  readonly storage: KeyValueStorage;
  /** The page address's query, with or without the leading "?". */
  readonly search: string;
  readonly createCanvas: () => HTMLCanvasElement;
}

const pageEnv = (): ProbeEnv => ({
  storage: pageStorage,
  search: typeof location === 'undefined' ? '' : location.search,
  createCanvas: () => document.createElement('canvas'),
});

type GlContext = WebGLRenderingContext | WebGL2RenderingContext;

function tryContext(canvas: HTMLCanvasElement): GlContext | null {
  const options = { failIfMajorPerformanceCaveat: false };
  const gl2 = canvas.getContext('webgl2', options) as WebGL2RenderingContext | null;
  if (gl2) return gl2;
  return canvas.getContext('webgl', options) as WebGLRenderingContext | null;
}

function forcedOff(env: ProbeEnv): boolean {
  try {
    return env.storage.get('olvy.webgl') === 'off' || new URLSearchParams(env.search).get('webgl') === 'off';
  } catch {
    return false;
  }
}

function canDraw(env: ProbeEnv): boolean {
  try {
    const gl = tryContext(env.createCanvas());
    if (!gl) return false;
    try {
      gl.getExtension('WEBGL_lose_context')?.loseContext();
    } catch {
      // The context was made; releasing it early is only a courtesy.
    }
    return true;
  } catch {
    return false;
  }
}

/** Runs the graphics probe; only the first call of a page looks. */
export function probeWebGL(env: ProbeEnv = pageEnv()): boolean {
  const cached = webglStatusStore.getState().probeResult;
  if (cached !== null) return cached;
  const settle = (result: boolean, status: WebglStatus, reason: string | null) => {
    // A failure reported before the probe ran stays.
    if (webglStatusStore.getState().status === 'broken') webglStatusStore.setState({ probeResult: result });
    else webglStatusStore.setState({ probeResult: result, status, reason });
    return result;
  };
  if (forcedOff(env)) return settle(false, 'forced-off', 'QA override (?webgl=off / olvy.webgl=off)');
  return canDraw(env) ? settle(true, 'available', null) : settle(false, 'unavailable', 'no webgl context at probe');
}

const usable = (status: WebglStatus) => status === 'available' || status === 'unknown';

/** For code outside React: whether a 3D view may try to draw now. */
export function webglUsable(): boolean {
  return usable(webglStatusStore.getState().status);
}

/** True while the 3D views may try to draw; re-renders when that changes. */
export function useWebGLUsable(): boolean {
  return useStore(webglStatusStore, (state) => usable(state.status));
}

export function useWebglStatus(): WebglStatus {
  return useStore(webglStatusStore, (state) => state.status);
}

export function markWebGLBroken(reason: string): void {
  const { status } = webglStatusStore.getState();
  if (status === 'broken' || status === 'unavailable' || status === 'forced-off') return;
  webglStatusStore.setState({ status: 'broken', reason: reason.slice(0, 200) });
}

const glWords = ['webgl', 'gl context', 'rendering context', 'context lost'];

export function isWebGLError(error: unknown): boolean {
  const text = error instanceof Error ? error.message : String(error ?? '');
  const lower = text.toLowerCase();
  return glWords.some((word) => lower.includes(word));
}

/** For tests: a page that has not probed yet. */
export function resetWebGLProbe(): void {
  webglStatusStore.setState({ ...initialWebglState });
}
