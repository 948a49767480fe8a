// Whether the 3D views may draw. Probed once per page; a view that fails to
// draw marks the graphics broken, and the views then show their 2D stand-ins.
import { create } from 'zustand';
import { pageStorage, type KeyValueStorage } from './page-storage';

export type WebglStatus = 'unknown' | 'available' | 'unavailable' | 'broken' | 'forced-off';

interface WebglState {
  status: WebglStatus;
  reason: string | null;
}

export const useWebglStore = create<WebglState>()(() => ({ status: 'unknown', reason: null }));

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

let probed = false;

type GlContext = WebGLRenderingContext | WebGL2RenderingContext;

function tryContext(canvas: HTMLCanvasElement): GlContext | null {
  const options = { failIfMajorPerformanceCaveat: false };
  const gl2 = canvas.getContext('webgl2', options) as WebGL2RenderingContext | null;
  if (gl2) return gl2;
  return canvas.getContext('webgl', options) as WebGLRenderingContext | null;
}

/** Runs the graphics probe; only the first call of a page looks. */
export function probeWebgl(env: ProbeEnv = pageEnv()): WebglState {
  if (probed) return useWebglStore.getState();
  probed = true;
  const set = (status: WebglStatus, reason: string | null) => {
    // A failure reported before the probe ran stays.
    if (useWebglStore.getState().status !== 'broken') useWebglStore.setState({ status, reason });
  };
  if (env.storage.get('olvy.webgl') === 'off' || new URLSearchParams(env.search).get('webgl') === 'off') {
    set('forced-off', 'QA override (?webgl=off / olvy.webgl=off)');
    return useWebglStore.getState();
  }
  try {
    const gl = tryContext(env.createCanvas());
    if (!gl) throw new Error('no context');
    gl.getExtension('WEBGL_lose_context')?.loseContext();
    set('available', null);
  } catch {
    set('unavailable', 'no webgl context at probe');
  }
  return useWebglStore.getState();
}

/** True while the 3D views may try to draw. */
export function useWebglOk(): boolean {
  return useWebglStore((state) => state.status === 'available' || state.status === 'unknown');
}

export function markWebglBroken(reason: string): void {
  const { status } = useWebglStore.getState();
  if (status === 'broken' || status === 'unavailable' || status === 'forced-off') return;
  useWebglStore.setState({ status: 'broken', reason: reason.slice(0, 200) });
}

const glWords = ['webgl', 'gl context', 'rendering context', 'context lost'];

export function isWebglError(error: unknown): boolean {
  const text = error instanceof Error ? error.message : String(error ?? '');
  const lower = text.toLowerCase();
  return glWords.some((word) => lower.includes(word));
}

/** For tests: a page that has not probed yet. */
export function resetWebglProbe(): void {
  probed = false;
  useWebglStore.setState({ status: 'unknown', reason: null });
}
