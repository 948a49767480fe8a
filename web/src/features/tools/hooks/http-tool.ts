// The HTTP request tool's rules: the authentication read from stored headers,
// how it is merged back into the headers on save, and the body handed over.
import type { WebhookIntegration } from '../../../lib/cloud/webhooks';
import { emptyRows, isPlainObject, jsonText, pairsToJson, parsedObject, type KeyValueRow } from './key-value';

export type HttpAuthKind = 'none' | 'bearer' | 'api_key' | 'basic';
export type InputMode = 'fields' | 'expression';
export const HTTP_METHODS = ['GET', 'POST', 'PUT', 'PATCH', 'DELETE'] as const;
export const BODY_METHODS: ReadonlySet<string> = new Set(['POST', 'PUT', 'PATCH']);

export interface HttpAuth {
  readonly kind: HttpAuthKind;
  readonly token: string;
  readonly keyName: string;
  readonly keyValue: string;
  readonly username: string;
  readonly password: string;
}

const NO_AUTH: HttpAuth = { kind: 'none', token: '', keyName: '', keyValue: '', username: '', password: '' };

export type HttpPart = 'headers' | 'query' | 'body';
export type PartTexts = Readonly<Record<HttpPart, string>>;
export type PartRows = Readonly<Record<HttpPart, readonly KeyValueRow[]>>;

export interface HttpToolState {
  readonly name: string;
  readonly description: string;
  readonly method: string;
  readonly url: string;
  readonly auth: HttpAuth;
  readonly mode: InputMode;
  readonly rows: PartRows;
  readonly texts: PartTexts;
}

/** The authentication the stored headers imply; a Basic header opens with empty credentials. */
export function initialHttpAuth(headers: unknown): HttpAuth {
  const stored = parsedObject(headers) ?? {};
  const authorization = stored.Authorization;
  if (typeof authorization === 'string' && authorization.startsWith('Bearer ')) {
    return { ...NO_AUTH, kind: 'bearer', token: authorization.slice('Bearer '.length) };
  }
  if (typeof authorization === 'string' && authorization.startsWith('Basic ')) return { ...NO_AUTH, kind: 'basic' };
  const other = Object.entries(stored).find(([name]) => name !== 'Authorization' && name !== 'Content-Type');
  if (other) return { ...NO_AUTH, kind: 'api_key', keyName: other[0], keyValue: String(other[1] ?? '') };
  return NO_AUTH;
}

export function initialHttpState(item: WebhookIntegration | null): HttpToolState {
  const hasParts = item !== null && [item.headers, item.query_params, item.body_template].some((v) => v != null);
  return {
    name: item?.name ?? '',
    description: item?.description ?? '',
    method: item?.http_method || 'GET',
    url: item?.url_pattern ?? '',
    auth: initialHttpAuth(item?.headers),
    mode: hasParts ? 'expression' : 'fields',
    rows: { headers: emptyRows(), query: emptyRows(), body: emptyRows() },
    texts: {
      headers: jsonText(item?.headers),
      query: jsonText(item?.query_params),
      body: jsonText(item?.body_template),
    },
  };
}

/** Base64 of the UTF-8 bytes, so any character a user types can be sent. */
export function base64Utf8(text: string): string {
  let binary = '';
  for (const byte of new TextEncoder().encode(text)) binary += String.fromCharCode(byte);
  return btoa(binary);
}

/** The headers text with one header set; text that is not a JSON object gives way to that header alone. */
export function withHeader(headersText: string, name: string, value: string): string {
  let headers: Record<string, unknown> = {};
  if (headersText.trim() !== '') {
    try {
      const parsed: unknown = JSON.parse(headersText);
      headers = isPlainObject(parsed) ? parsed : {};
    } catch {
      headers = {};
    }
  }
  return JSON.stringify({ ...headers, [name]: value }, null, 2);
}

/** The headers text with the chosen authentication merged in; incomplete credentials change nothing. */
export function mergeAuth(headersText: string, auth: HttpAuth): string {
  if (auth.kind === 'bearer' && auth.token !== '')
    return withHeader(headersText, 'Authorization', `Bearer ${auth.token}`);
  if (auth.kind === 'api_key' && auth.keyName !== '' && auth.keyValue !== '') {
    return withHeader(headersText, auth.keyName, auth.keyValue);
  }
  if (auth.kind === 'basic' && auth.username !== '') {
    return withHeader(headersText, 'Authorization', `Basic ${base64Utf8(`${auth.username}:${auth.password}`)}`);
  }
  return headersText;
}

export const canSaveHttpTool = (state: HttpToolState) => state.name.trim() !== '' && state.url.trim() !== '';

export interface HttpToolBody {
  readonly name: string;
  readonly description: string;
  readonly http_method: string;
  readonly url_pattern: string;
  readonly headers_template?: string;
  readonly query_template?: string;
  readonly body_template?: string;
}

/** What the dialog hands the view; an empty part is left out. The body goes whatever the method. */
export function httpToolBody(state: HttpToolState): HttpToolBody {
  const text = (part: HttpPart) => (state.mode === 'expression' ? state.texts[part] : pairsToJson(state.rows[part]));
  const headers = mergeAuth(text('headers'), state.auth);
  const query = text('query');
  const body = text('body');
  return {
    name: state.name,
    description: state.description,
    http_method: state.method,
    url_pattern: state.url,
    ...(headers !== '' && { headers_template: headers }),
    ...(query !== '' && { query_template: query }),
    ...(body !== '' && { body_template: body }),
  };
}
