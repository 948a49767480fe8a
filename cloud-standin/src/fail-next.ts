// The shared failure switch: the next calls that match a rule are refused as a
// failing cloud would refuse them, and nothing else changes.
import { refuse } from './http';

export interface FailRule {
  /** A catalogue operation by name, such as "customFunctions.create". */
  readonly operation?: string;
  /** With `path`: a method and a concrete path below /api, for direct-catalogue calls. */
  readonly method?: string;
  readonly path?: string;
  /** Calls still to refuse. */
  count: number;
  /** An HTTP status, or "none": the connection is dropped without an answer. */
  readonly status: number | 'none';
  readonly detail?: string;
}

const METHODS = new Set(['GET', 'POST', 'PUT', 'PATCH', 'DELETE']);

/** Reads the control body strictly: a rule names an operation, or a method and a path, never both. */
export function parseFailRule(fields: Record<string, unknown>): FailRule {
  const { operation, method, path, count = 1, status = 500, detail } = fields;
  const known = new Set(['operation', 'method', 'path', 'count', 'status', 'detail']);
  const unknown = Object.keys(fields).filter((key) => !known.has(key));
  if (unknown.length > 0) refuse(400, `Unknown field: ${unknown.join(', ')}.`);
  if (operation !== undefined && (typeof operation !== 'string' || operation === '')) {
    refuse(400, 'Name the operation as text.');
  }
  const byPath = method !== undefined || path !== undefined;
  if (byPath) {
    if (operation !== undefined) refuse(400, 'Name an operation, or a method and a path, not both.');
    if (typeof method !== 'string' || !METHODS.has(method.toUpperCase())) {
      refuse(400, 'The method is GET, POST, PUT, PATCH or DELETE.');
    }
    if (typeof path !== 'string' || !path.startsWith('/')) refuse(400, 'Give the path below /api, starting with "/".');
  } else if (operation === undefined) {
    refuse(400, 'Name an operation, or a method and a path.');
  }
  if (typeof count !== 'number' || !Number.isInteger(count) || count < 1 || count > 1000) {
    refuse(400, 'The count is a whole number from 1 to 1000.');
  }
  if (status !== 'none' && (typeof status !== 'number' || !Number.isInteger(status) || status < 400 || status > 599)) {
    refuse(400, 'The status is an error status from 400 to 599, or "none".');
  }
  if (detail !== undefined && typeof detail !== 'string') refuse(400, 'The detail must be text.');
  return {
    ...(byPath
      ? { method: (method as string).toUpperCase(), path: path as string }
      : { operation: operation as string }),
    count: count as number,
    status: status as number | 'none',
    ...(detail === undefined ? {} : { detail: detail as string }),
  };
}

/** The first rule matching this call, with one call taken off its count (a spent rule is removed). */
export function takeFailure(
  rules: FailRule[],
  call: { operation: string | null; method: string; path: string },
): FailRule | undefined {
  const index = rules.findIndex((rule) =>
    rule.operation !== undefined
      ? rule.operation === call.operation
      : rule.method === call.method && rule.path === call.path,
  );
  const rule = rules[index];
  if (!rule) return undefined;
  rule.count -= 1;
  if (rule.count === 0) rules.splice(index, 1);
  return rule;
}
