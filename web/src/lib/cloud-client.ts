// The one road to the vendor's cloud: every catalogue operation and every direct
// cloud call goes through the transport made here. This is the small first form
// of the client; token refresh, retries and managed event streams come later
// behind the same functions.
import type { CloudTransport, Method } from './catalogue/core';

function configuredBaseUrl(): string {
  // Undefined outside a Vite build (the cloud stand-in imports this module under Node).
  const configured = import.meta.env?.VITE_OLVY_CLOUD_URL;
  const base = typeof configured === 'string' && configured !== '' ? configured : 'http://127.0.0.1:8420';
  return base.replace(/\/+$/, '');
}

/** The cloud app's origin, without a trailing "/"; a build setting (VITE_OLVY_CLOUD_URL). */
export const BASE_URL = configuredBaseUrl();
/** Every REST path and both event streams are relative to this. */
export const API_BASE = `${BASE_URL}/api`;

export const SESSION_TOKEN_KEY = 'olvy_jwt';
export const REFRESH_TOKEN_KEY = 'olvy_refresh';
export const LOCAL_FOLDERS_CHANGED_EVENT = 'olvy:local-index-folders-changed';

/** An HTTP failure of the cloud, with what its JSON answer says about it. */
export class ApiError extends Error {
  override readonly name = 'ApiError';
  readonly detail: string | null = null;
  readonly code: string | null = null;
  readonly data: Record<string, unknown> | null = null;

  constructor(
    readonly status: number,
    readonly body: string,
  ) {
    super(`API ${status}: ${body}`);
    let parsed: unknown;
    try {
      parsed = JSON.parse(body);
    } catch {
      return;
    }
    const detail = (parsed as { detail?: unknown } | null)?.detail;
    if (typeof detail === 'string') {
      if (detail.trim() !== '') this.detail = detail.trim();
    } else if (typeof detail === 'object' && detail !== null && !Array.isArray(detail)) {
      const fields = detail as Record<string, unknown>;
      this.data = fields;
      if (typeof fields.code === 'string') this.code = fields.code;
      if (typeof fields.message === 'string' && fields.message.trim() !== '') this.detail = fields.message.trim();
    }
  }
}

// Page storage may be missing (Node) or throw (privacy modes); both count as empty.
function readStorage(key: string): string | null {
  try {
    return globalThis.localStorage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export interface CloudClientConfig {
  readonly apiBase: string;
  readonly sessionToken: () => string | null;
  readonly refreshToken?: () => Promise<string | null>;
  readonly fetch?: typeof fetch;
  readonly raise?: (eventName: string) => void;
}

export interface ApiFetchOptions {
  readonly method?: Method;
  readonly body?: string;
  readonly headers?: Record<string, string>;
  readonly noAuth?: boolean;
}

export interface CloudClient {
  /** A JSON request to the API base + path: the parsed answer, or undefined for 204 or an empty answer. */
  apiFetch<T = unknown>(path: string, options?: ApiFetchOptions): Promise<T>;
  /** A multipart POST. */
  apiUpload(path: string, form: FormData): Promise<unknown>;
  /** A multipart POST that reports the sent fraction, 0 to 1. */
  apiUploadWithProgress(path: string, form: FormData, onProgress: (fraction: number) => void): Promise<unknown>;
  /** What the catalogue binds to. */
  readonly transport: CloudTransport;
}

function parseAnswer(status: number, text: string): unknown {
  if (status === 204 || text === '') return undefined;
  return JSON.parse(text);
}

export function createCloudClient(config: CloudClientConfig): CloudClient {
  const bearer = (noAuth = false): Record<string, string> => {
    const token = noAuth ? null : config.sessionToken();
    return token ? { Authorization: `Bearer ${token}` } : {};
  };

  const send = async (path: string, init: RequestInit): Promise<unknown> => {
    const response = await (config.fetch ?? globalThis.fetch)(`${config.apiBase}${path}`, init);
    const text = await response.text().catch(() => '');
    if (!response.ok) throw new ApiError(response.status, text);
    return parseAnswer(response.status, text);
  };

  const apiFetch = <T = unknown>(path: string, options: ApiFetchOptions = {}) =>
    send(path, {
      method: options.method ?? 'GET',
      body: options.body,
      headers: { 'Content-Type': 'application/json', ...options.headers, ...bearer(options.noAuth) },
    }) as Promise<T>;

  // No Content-Type of our own: the platform sets the multipart boundary.
  const apiUpload = (path: string, form: FormData) =>
    send(path, { method: 'POST', body: form, headers: bearer() });

  const apiUploadWithProgress = (path: string, form: FormData, onProgress: (fraction: number) => void) =>
    new Promise<unknown>((resolve, reject) => {
      const request = new XMLHttpRequest();
      request.open('POST', `${config.apiBase}${path}`);
      for (const [name, value] of Object.entries(bearer())) request.setRequestHeader(name, value);
      request.upload.onprogress = (event) => {
        if (event.lengthComputable && event.total > 0) onProgress(Math.min(1, event.loaded / event.total));
      };
      request.onload = () => {
        const text = request.responseText ?? '';
        if (request.status < 200 || request.status > 299) {
          reject(new ApiError(request.status, text));
          return;
        }
        try {
          resolve(parseAnswer(request.status, text));
        } catch (error) {
          reject(error);
        }
      };
      request.onerror = () => reject(new TypeError('Network request failed'));
      request.onabort = () => reject(new DOMException('Upload aborted', 'AbortError'));
      request.send(form);
    });

  const transport: CloudTransport = {
    apiBase: config.apiBase,
    sessionToken: config.sessionToken,
    refreshToken: config.refreshToken ?? (async () => null),
    raise: config.raise ?? (() => {}),
    request: (path, { method, body, noAuth }) => apiFetch(path, { method, body, noAuth }),
    upload: apiUpload,
    uploadWithProgress: apiUploadWithProgress,
  };
  return { apiFetch, apiUpload, apiUploadWithProgress, transport };
}

/** The page's own client: tokens from page storage, events on the window. */
export const cloudClient: CloudClient = createCloudClient({
  apiBase: API_BASE,
  sessionToken: () => readStorage(SESSION_TOKEN_KEY),
  refreshToken: async () => readStorage(REFRESH_TOKEN_KEY),
  raise: (eventName) => globalThis.dispatchEvent?.(new Event(eventName)),
});

export const { apiFetch, apiUpload, apiUploadWithProgress } = cloudClient;
