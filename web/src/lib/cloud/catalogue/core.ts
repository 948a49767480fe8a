// Machinery of the cloud API catalogue: an operation is described once (method,
// path template, how its own arguments become query and body) and bound to a
// transport later. The description is plain data, so the cloud stand-in reads
// the same routes the interface sends, and path parameters can only ever be
// inserted encoded.

export type Method = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';

export type QueryScalar = string | number | boolean | null;
export type QueryValue = QueryScalar | readonly QueryScalar[];
/** Fields whose value is undefined are left out. */
export type QueryRecord = { readonly [key: string]: QueryValue | undefined };

export type RouteKind = 'json' | 'multipart' | 'stream';

export interface RouteInfo {
  readonly method: Method;
  /** Relative to the API base, with parameters written {name}. */
  readonly template: string;
  readonly params: readonly string[];
  /** Whether the request carries the signed-in user's token. */
  readonly signIn: boolean;
  readonly kind: RouteKind;
  /**
   * The query fields that tell this operation from another on the same method
   * and path; the stand-in names a call by them.
   */
  readonly queryKeys?: readonly string[];
}

/** What the catalogue needs of the cloud client. */
export interface CloudTransport {
  readonly apiBase: string;
  request(
    path: string,
    init: { method: Method; body?: string; noAuth: boolean; cache?: RequestCache; signal?: AbortSignal },
  ): Promise<unknown>;
  upload(path: string, form: FormData): Promise<unknown>;
  uploadWithProgress(path: string, form: FormData, onProgress: (fraction: number) => void): Promise<unknown>;
  sessionToken(): string | null;
  refreshToken(): Promise<string | null>;
  /** Raises a page-wide event without payload. */
  raise(eventName: string): void;
}

/** What an operation's own arguments add to the request. */
export interface RequestParts {
  readonly query?: QueryRecord;
  /** Append "?" even when the query is empty. */
  readonly alwaysQuery?: boolean;
  /** Sent as JSON; undefined sends no body. */
  readonly body?: unknown;
  readonly form?: FormData;
  readonly onProgress?: (fraction: number) => void;
  /** Aborts the request. */
  readonly signal?: AbortSignal;
}

type Encoder<E extends unknown[]> = (...extra: E) => RequestParts;

export interface OpOptions<R> {
  readonly signIn?: boolean;
  /** Asked past every cache, for answers that must be current. */
  readonly noCache?: boolean;
  /** Request parts that need the client's state (the stored refresh token). */
  readonly prepare?: (transport: CloudTransport) => Promise<RequestParts>;
  /** Turns the parsed answer into the operation's result, after the cloud accepted it. */
  readonly after?: (answer: unknown, transport: CloudTransport) => R;
  /** See `RouteInfo.queryKeys`. */
  readonly queryKeys?: readonly string[];
}

export interface OpSpec<A extends unknown[], R> {
  readonly type: 'op';
  readonly route: RouteInfo;
  readonly encode?: (...extra: never[]) => RequestParts;
  readonly options: OpOptions<R>;
  /** Phantom: the bound function's arguments. */
  readonly args?: A;
}

export interface AddressSpec<A extends unknown[]> {
  readonly type: 'address';
  readonly route: RouteInfo;
  readonly args?: A;
}

/** One string argument per {name} of the template, in order. */
export type PathParams<T extends string> = T extends `${string}{${string}}${infer Rest}`
  ? [string, ...PathParams<Rest>]
  : [];

export function templateParams(template: string): string[] {
  return [...template.matchAll(/\{([^}]+)\}/g)].map((match) => match[1] ?? '');
}

function route(
  method: Method,
  template: string,
  signIn: boolean,
  kind: RouteKind,
  queryKeys?: readonly string[],
): RouteInfo {
  return { method, template, params: templateParams(template), signIn, kind, ...(queryKeys ? { queryKeys } : {}) };
}

/** A JSON operation: path parameters first, then the encoder's arguments. */
export function op<T extends string, E extends unknown[] = [], R = unknown>(
  method: Method,
  template: T,
  encode?: Encoder<E>,
  options: OpOptions<R> = {},
): OpSpec<[...PathParams<T>, ...E], R> {
  return {
    type: 'op',
    route: route(method, template, options.signIn ?? true, 'json', options.queryKeys),
    encode: encode as unknown as OpSpec<[], R>['encode'],
    options,
  };
}

/** A multipart POST; the encoder builds the form. */
export function multipart<T extends string, E extends unknown[]>(
  template: T,
  encode: Encoder<E>,
): OpSpec<[...PathParams<T>, ...E], unknown> {
  return {
    type: 'op',
    route: route('POST', template, true, 'multipart'),
    encode: encode as unknown as OpSpec<[], unknown>['encode'],
    options: {},
  };
}

/** An event-stream address; the session token rides in the query because an event source cannot send headers. */
export function address<T extends string>(template: T): AddressSpec<PathParams<T>> {
  return { type: 'address', route: route('GET', template, true, 'stream') };
}

/** Body encoders shared by many operations. */
export const record = (body: object): RequestParts => ({ body });
export const optionalRecord = (body?: object): RequestParts => ({ body });
export const queryRecord = (query?: QueryRecord): RequestParts => ({ query });

function encodeScalar(value: QueryScalar): string {
  return encodeURIComponent(String(value));
}

/** "key=value" pairs in the record's field order, every key and value encoded, arrays joined with ",". */
export function buildQuery(query: QueryRecord | undefined): string {
  if (!query) return '';
  const pairs: string[] = [];
  for (const [key, value] of Object.entries(query)) {
    if (value === undefined) continue;
    const text = Array.isArray(value)
      ? (value as readonly QueryScalar[]).map(encodeScalar).join(',')
      : encodeScalar(value as QueryScalar);
    pairs.push(`${encodeURIComponent(key)}=${text}`);
  }
  return pairs.join('&');
}

/**
 * Fills the template with encoded values. Empty values and the dot segments "."
 * and ".." are refused: URL parsing would collapse them and the request would
 * reach another path.
 */
export function fillPath(template: string, values: readonly unknown[]): string {
  let index = 0;
  return template.replace(/\{([^}]+)\}/g, (_whole, name: string) => {
    const value = values[index++];
    if (typeof value !== 'string' && typeof value !== 'number') {
      throw new TypeError(`The cloud path ${template} needs a text value for ${name}.`);
    }
    const text = String(value);
    if (text === '' || text === '.' || text === '..') {
      throw new TypeError(`The cloud path ${template} cannot take "${text}" as ${name}.`);
    }
    return encodeURIComponent(text);
  });
}

export interface Operation<A extends unknown[], R> {
  <T = R>(...args: A): Promise<T>;
  readonly route: RouteInfo;
}

export interface AddressBuilder<A extends unknown[]> {
  (...args: A): string;
  readonly route: RouteInfo;
}

export type Bound<T> = {
  readonly [K in keyof T]: T[K] extends OpSpec<infer A, infer R>
    ? Operation<A, R>
    : T[K] extends AddressSpec<infer A>
      ? AddressBuilder<A>
      : Bound<T[K]>;
};

function isSpec(value: unknown): value is OpSpec<unknown[], unknown> | AddressSpec<unknown[]> {
  return typeof value === 'object' && value !== null && 'type' in value && 'route' in value;
}

function bindOp(spec: OpSpec<unknown[], unknown>, transport: CloudTransport) {
  const { route: info, options } = spec;
  const call = async (...args: unknown[]) => {
    const count = info.params.length;
    let path = fillPath(info.template, args.slice(0, count));
    const encode = spec.encode as ((...extra: unknown[]) => RequestParts) | undefined;
    const parts: RequestParts = options.prepare
      ? await options.prepare(transport)
      : (encode?.(...args.slice(count)) ?? {});
    const query = buildQuery(parts.query);
    if (query !== '' || parts.alwaysQuery) path += `?${query}`;

    let answer: unknown;
    if (info.kind === 'multipart') {
      const form = parts.form ?? new FormData();
      answer = parts.onProgress
        ? await transport.uploadWithProgress(path, form, parts.onProgress)
        : await transport.upload(path, form);
    } else {
      answer = await transport.request(path, {
        method: info.method,
        body: parts.body === undefined ? undefined : JSON.stringify(parts.body),
        noAuth: !info.signIn,
        ...(options.noCache ? { cache: 'no-store' as const } : {}),
        ...(parts.signal ? { signal: parts.signal } : {}),
      });
    }
    return options.after ? options.after(answer, transport) : answer;
  };
  return Object.assign(call, { route: info });
}

function bindAddress(spec: AddressSpec<unknown[]>, transport: CloudTransport) {
  const build = (...args: unknown[]) => {
    const path = fillPath(spec.route.template, args);
    const token = transport.sessionToken();
    const query = token ? `?${buildQuery({ token })}` : '';
    return `${transport.apiBase}${path}${query}`;
  };
  return Object.assign(build, { route: spec.route });
}

/** Binds every operation of a catalogue tree to a transport, keeping the tree's shape. */
export function createApi<T extends object>(tree: T, transport: CloudTransport): Bound<T> {
  const bound: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(tree)) {
    if (isSpec(value)) {
      bound[key] =
        value.type === 'op'
          ? bindOp(value as OpSpec<unknown[], unknown>, transport)
          : bindAddress(value as AddressSpec<unknown[]>, transport);
    } else if (typeof value === 'object' && value !== null) {
      bound[key] = createApi(value, transport);
    }
  }
  return bound as Bound<T>;
}

export interface CatalogueEntry {
  /** Dotted name, such as "helpers.skills.list". */
  readonly name: string;
  readonly route: RouteInfo;
}

/** Every operation and address of a catalogue tree (or of a bound api), in declaration order. */
export function listOperations(tree: object, prefix = ''): CatalogueEntry[] {
  const entries: CatalogueEntry[] = [];
  for (const [key, value] of Object.entries(tree)) {
    const name = prefix ? `${prefix}.${key}` : key;
    const info = (value as { route?: RouteInfo } | null)?.route;
    if (info && typeof info.template === 'string') {
      entries.push({ name, route: info });
    } else if (typeof value === 'object' && value !== null) {
      entries.push(...listOperations(value, name));
    }
  }
  return entries;
}
