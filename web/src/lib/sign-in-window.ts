// Connecting an integration: the platform's authorisation page in a sign-in
// window (or the user's browser, or a browser popup outside the shell), and
// polling the cloud until the connection is listed.
import { systemClock, type Clock } from './clock';
import { isDesktopShell } from './native/native-call';
import {
  createWebviewWindow,
  destroyWindow,
  getOuterPosition,
  getOuterSize,
  getScaleFactor,
  onWindowDestroyed,
  type WebviewWindowOptions,
} from './native/window';
import type { Unlisten } from './native/bridge';
import { pageStorage, type KeyValueStorage } from './page/page-storage';
import { checkExternalUrl, openExternalUrl } from './safe-links';

export const SIGN_IN_WIDTH = 480;
export const SIGN_IN_HEIGHT = 640;
export const WINDOW_POLL_MS = 1_500;
export const BROWSER_POLL_MS = 2_000;
export const POLL_LIMIT_MS = 300_000;
export const NUDGE_DISMISSED_KEY = 'olvy_nudge_dismissed';

/** Opened in the user's browser by the integrations view inside the shell. */
export const BROWSER_TOOLKITS: ReadonlySet<string> = new Set([
  'slack',
  'slackbot',
  'canva',
  'figma',
  'stripe',
  'notion',
  'linear',
  'airtable',
  'miro',
  'asana',
  'clickup',
  'monday',
  'calendly',
  'intercom',
  'loom',
  'typeform',
  'vercel',
]);

/** Who asks: the integrations view, the chat's connect nudge or a connect card in a message. */
export type SignInCaller = 'integrations' | 'nudge' | 'card';

export interface ConnectReply {
  auth_url?: string | null;
  needs_api_key?: boolean;
}

export interface SignInEnv {
  inShell(): boolean;
  connect(toolkit: string): Promise<ConnectReply>;
  listIntegrations(): Promise<unknown>;
  createWindow(label: string, options: WebviewWindowOptions): Promise<void>;
  destroyWindow(label: string): Promise<void>;
  outerPosition(): Promise<{ x: number; y: number }>;
  outerSize(): Promise<{ width: number; height: number }>;
  scaleFactor(): Promise<number>;
  onWindowDestroyed(callback: (payload: { label: string }) => void): Promise<Unlisten>;
  openExternal(url: string): Promise<void>;
  openBrowserWindow(url: string, name: string, features: string): Window | null;
  clock: Clock;
  storage: KeyValueStorage;
}

export interface SignInRequest {
  toolkit: string;
  caller: SignInCaller;
  /** The toolkit's display name, for the chat card's window title. */
  displayName?: string;
  /** Run once the connection is listed (the integrations view refreshes its list). */
  onConnected?: () => void;
  /** Outside the shell, the integrations view's blank popup, opened at the click. */
  popup?: Window | null;
}

export type SignInOutcome =
  | { kind: 'needs-api-key'; displayName: string }
  | { kind: 'nothing' }
  | { kind: 'browser' }
  | { kind: 'window'; label: string; stop: () => void }
  | { kind: 'popup'; stop: () => void };

/** "google_drive" → "Google Drive". */
export function toolkitDisplayName(toolkit: string): string {
  return toolkit
    .split('_')
    .map((word) => (word ? word[0]!.toUpperCase() + word.slice(1) : word))
    .join(' ');
}

/** The logical top-left corner that centres a w × h window over one at `position`/`size` (device pixels). */
export function centredOver(
  position: { x: number; y: number },
  size: { width: number; height: number },
  scale: number,
  width = SIGN_IN_WIDTH,
  height = SIGN_IN_HEIGHT,
): { x: number; y: number } {
  return {
    x: Math.round(position.x / scale + (size.width / scale - width) / 2),
    y: Math.round(position.y / scale + (size.height / scale - height) / 2),
  };
}

function isConnected(list: unknown, toolkit: string): boolean {
  const items = Array.isArray(list)
    ? list
    : typeof list === 'object' && list !== null && Array.isArray((list as { integrations?: unknown }).integrations)
      ? (list as { integrations: unknown[] }).integrations
      : [];
  return items.some(
    (item) =>
      typeof item === 'object' &&
      item !== null &&
      (item as Record<string, unknown>).composio_toolkit === toolkit &&
      (item as Record<string, unknown>).status === 'connected',
  );
}

/**
 * Polls every `interval` until the toolkit is listed as connected (then
 * `onConnected`), `gone()` holds at a tick, or the limit passes. Poll failures
 * are retried at the next tick. Returns what stops it.
 */
function poll(
  env: SignInEnv,
  toolkit: string,
  interval: number,
  gone: () => boolean,
  onConnected: () => void,
  onStop: () => void = () => {},
) {
  const started = env.clock.now();
  let timer: ReturnType<Clock['setTimeout']> | null = null;
  let stopped = false;
  const stop = () => {
    if (!stopped) onStop();
    stopped = true;
    if (timer !== null) env.clock.clearTimeout(timer);
    timer = null;
  };
  const tick = async () => {
    timer = null;
    if (stopped) return;
    if (gone() || env.clock.now() - started >= POLL_LIMIT_MS) return stop();
    try {
      const list = await env.listIntegrations();
      if (stopped) return;
      if (isConnected(list, toolkit)) {
        stop();
        onConnected();
        return;
      }
    } catch {
      // Not reported: the next tick tries again.
    }
    if (!stopped) schedule();
  };
  const schedule = () => {
    const left = POLL_LIMIT_MS - (env.clock.now() - started);
    if (left <= 0) return stop();
    timer = env.clock.setTimeout(() => void tick(), Math.min(interval, left));
  };
  schedule();
  return stop;
}

function addNudgeDismissed(storage: KeyValueStorage, toolkit: string): void {
  let list: unknown;
  try {
    list = JSON.parse(storage.get(NUDGE_DISMISSED_KEY) ?? '[]');
  } catch {
    list = [];
  }
  const ids = Array.isArray(list) ? list.filter((id): id is string => typeof id === 'string') : [];
  if (!ids.includes(toolkit)) storage.set(NUDGE_DISMISSED_KEY, JSON.stringify([...ids, toolkit]));
}

/** Opens a blank 480 × 640 popup centred on the browser window, at the moment of the click. */
export function openBlankSignInPopup(): Window | null {
  const left = Math.round(window.screenX + (window.outerWidth - SIGN_IN_WIDTH) / 2);
  const top = Math.round(window.screenY + (window.outerHeight - SIGN_IN_HEIGHT) / 2);
  return window.open(
    'about:blank',
    '_blank',
    `width=${SIGN_IN_WIDTH},height=${SIGN_IN_HEIGHT},left=${left},top=${top},menubar=no,toolbar=no,location=no,status=no,scrollbars=yes`,
  );
}

/**
 * Connects `toolkit` for `caller`. Rejects when the cloud refuses, the
 * authorisation address is refused, or (the nudge outside the shell) there is
 * no way to sign in.
 */
export async function openSignInWindow(request: SignInRequest, env: SignInEnv): Promise<SignInOutcome> {
  const { toolkit, caller } = request;
  const inShell = env.inShell();
  if (!inShell && caller === 'nudge') throw new Error('Connecting needs the desktop app.');
  const reply = await env.connect(toolkit);
  if (caller === 'integrations' && reply.needs_api_key) {
    return { kind: 'needs-api-key', displayName: toolkitDisplayName(toolkit) };
  }
  if (!reply.auth_url) return { kind: 'nothing' };
  const url = checkExternalUrl(reply.auth_url).href;

  const followUp = () => {
    if (caller === 'nudge') addNudgeDismissed(env.storage, toolkit);
    request.onConnected?.();
  };

  if (!inShell) {
    if (caller === 'card') {
      env.openBrowserWindow(url, 'olvy-oauth', 'width=600,height=700');
      return { kind: 'nothing' };
    }
    const popup = request.popup;
    if (popup && !popup.closed) popup.location.href = url;
    else env.openBrowserWindow(url, '_blank', 'noopener,noreferrer');
    const stop = poll(
      env,
      toolkit,
      BROWSER_POLL_MS,
      () => false,
      () => {
        popup?.close();
        followUp();
      },
    );
    return { kind: 'popup', stop };
  }

  if (caller === 'integrations' && BROWSER_TOOLKITS.has(toolkit)) {
    await env.openExternal(url);
    poll(env, toolkit, BROWSER_POLL_MS, () => false, followUp);
    return { kind: 'browser' };
  }

  const label = `oauth-${toolkit}-${env.clock.now()}`;
  const [position, size, scale] = await Promise.all([env.outerPosition(), env.outerSize(), env.scaleFactor()]);
  const { x, y } = centredOver(position, size, scale > 0 ? scale : 1);
  let destroyed = false;
  await env.createWindow(label, {
    url,
    title: `Connect ${caller === 'card' ? (request.displayName ?? toolkit) : toolkit}`,
    width: SIGN_IN_WIDTH,
    height: SIGN_IN_HEIGHT,
    x,
    y,
    resizable: false,
    alwaysOnTop: true,
  });
  const unlisten = await env
    .onWindowDestroyed((payload) => {
      if (payload?.label === label) destroyed = true;
    })
    .catch(() => () => {});
  const stopPolling = poll(
    env,
    toolkit,
    WINDOW_POLL_MS,
    () => destroyed,
    () => {
      if (!destroyed) env.destroyWindow(label).catch(() => {});
      followUp();
    },
    unlisten,
  );
  return { kind: 'window', label, stop: stopPolling };
}

/** The env of the page: the real shell, the given cloud calls and the page's clock and storage. */
export function signInEnv(cloud: Pick<SignInEnv, 'connect' | 'listIntegrations'>): SignInEnv {
  return {
    inShell: isDesktopShell,
    ...cloud,
    createWindow: createWebviewWindow,
    destroyWindow: (label) => destroyWindow(label),
    outerPosition: () => getOuterPosition(),
    outerSize: () => getOuterSize(),
    scaleFactor: getScaleFactor,
    onWindowDestroyed,
    openExternal: openExternalUrl,
    openBrowserWindow: (url, name, features) => window.open(url, name, features),
    clock: systemClock,
    storage: pageStorage,
  };
}
