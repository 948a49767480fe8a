// The stand-in's route table is the interface's own catalogue: every operation
// there is a route here, and nothing else under /api is.
import { catalogue, directCatalogue } from '../../web/src/lib/cloud/catalogue/index';
import { listOperations, type Method, type RouteInfo } from '../../web/src/lib/cloud/catalogue/core';

/** How the generic store treats a route. */
export type Shape = 'collection' | 'item' | 'document';

export interface RouteDef extends RouteInfo {
  /** Catalogue name, such as "helpers.skills.list". */
  readonly name: string;
  readonly segments: readonly string[];
  readonly shape: Shape;
  /** For an item route: the template of its collection. */
  readonly collection?: string;
  /** A plain list read, whose empty answer is [] rather than {}. */
  readonly listing: boolean;
  /** The same path can be read back with GET. */
  readonly readable: boolean;
}

export type Match =
  | { readonly kind: 'found'; readonly route: RouteDef; readonly params: Record<string, string> }
  | { readonly kind: 'wrong-method'; readonly allowed: readonly Method[] }
  | { readonly kind: 'none' };

const isParam = (segment: string) => segment.startsWith('{');
const splitTemplate = (template: string) => template.split('/').slice(1);
const isListName = (name: string) => /^list/.test(name.split('.').pop() ?? '');

/** Every catalogue route with its shape. */
export function catalogueRoutes(): RouteDef[] {
  const entries = [...listOperations(catalogue), ...listOperations(directCatalogue)];
  const methodsOf = new Map<string, Set<Method>>();
  for (const { route } of entries) {
    const methods = methodsOf.get(route.template) ?? new Set<Method>();
    methods.add(route.method);
    methodsOf.set(route.template, methods);
  }
  const has = (template: string, method: Method) => methodsOf.get(template)?.has(method) ?? false;
  const parentOf = (template: string) => template.slice(0, template.lastIndexOf('/'));
  const endsInParam = (template: string) => isParam(template.slice(template.lastIndexOf('/') + 1));

  // A collection is a path with an item route below it, or a listed path that also takes new records.
  const collections = new Set<string>();
  for (const template of methodsOf.keys()) {
    const parent = parentOf(template);
    const itemMethods = [...(methodsOf.get(template) ?? [])].filter((m) => m !== 'POST');
    if (endsInParam(template) && itemMethods.length > 0 && (has(parent, 'GET') || has(parent, 'POST'))) {
      collections.add(parent);
    }
  }
  for (const { name, route } of entries) {
    if (route.method === 'GET' && isListName(name) && has(route.template, 'POST')) collections.add(route.template);
  }

  return entries.map(({ name, route }) => {
    const parent = parentOf(route.template);
    let shape: Shape = 'document';
    if (collections.has(route.template) && (route.method === 'GET' || route.method === 'POST')) shape = 'collection';
    else if (endsInParam(route.template) && collections.has(parent) && route.method !== 'POST') shape = 'item';
    return {
      ...route,
      name,
      segments: splitTemplate(route.template),
      shape,
      collection: shape === 'item' ? parent : undefined,
      listing: route.method === 'GET' && isListName(name),
      readable: has(route.template, 'GET'),
    };
  });
}

/** Literal segments before parameters, place by place; shorter paths first on a tie. */
function specificity(a: RouteDef, b: RouteDef): number {
  for (let i = 0; i < Math.min(a.segments.length, b.segments.length); i++) {
    const diff = Number(isParam(a.segments[i] ?? '')) - Number(isParam(b.segments[i] ?? ''));
    if (diff !== 0) return diff;
  }
  return a.segments.length - b.segments.length;
}

/** Matches concrete paths; a literal segment beats a parameter at the same place. */
export class RouteTable {
  readonly routes: readonly RouteDef[];
  private readonly byName: Map<string, RouteDef>;

  constructor(routes: RouteDef[] = catalogueRoutes()) {
    this.routes = [...routes].sort(specificity);
    this.byName = new Map(routes.map((r) => [r.name, r]));
  }

  named(name: string): RouteDef | undefined {
    return this.byName.get(name);
  }

  /**
   * `rawPath` is relative to /api and still percent-encoded; parameters come back decoded.
   * Operations sharing a method and path are told apart by the query fields they declare.
   */
  match(method: string, rawPath: string, query: URLSearchParams = new URLSearchParams()): Match {
    const segments = rawPath.split('/').slice(1);
    const allowed = new Set<Method>();
    const found: { route: RouteDef; params: Record<string, string> }[] = [];
    for (const route of this.routes) {
      if (route.segments.length !== segments.length) continue;
      const params: Record<string, string> = {};
      let fits = true;
      for (let i = 0; i < segments.length && fits; i++) {
        const want = route.segments[i] ?? '';
        const got = segments[i] ?? '';
        if (isParam(want)) {
          const value = safeDecode(got);
          if (value === undefined || value === '') fits = false;
          else params[want.slice(1, -1)] = value;
        } else {
          fits = want === got;
        }
      }
      if (!fits) continue;
      if (route.method === method) found.push({ route, params });
      else allowed.add(route.method);
    }
    // The most specific path wins first; only its own operations are weighed by query.
    const same = found.filter(({ route }) => route.template === found[0]?.route.template);
    const chosen =
      same.find(({ route }) => route.queryKeys?.some((key) => query.has(key))) ??
      same.find(({ route }) => !route.queryKeys) ??
      same[0];
    if (chosen) return { kind: 'found', ...chosen };
    return allowed.size > 0 ? { kind: 'wrong-method', allowed: [...allowed] } : { kind: 'none' };
  }
}

function safeDecode(segment: string): string | undefined {
  try {
    return decodeURIComponent(segment);
  } catch {
    return undefined;
  }
}

/** The concrete path of a template with the given (decoded) parameters. */
export function concretePath(template: string, params: Record<string, string>): string {
  return template.replace(/\{([^}]+)\}/g, (_whole, name: string) => encodeURIComponent(params[name] ?? ''));
}
