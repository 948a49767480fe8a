// Answers and failures of the stand-in's handlers.

/** A refusal that becomes a JSON answer {detail} with its status. */
export class HttpError extends Error {
  constructor(
    readonly status: number,
    readonly detail: unknown,
  ) {
    super(typeof detail === 'string' ? detail : `HTTP ${status}`);
  }
}

export function refuse(status: number, detail: unknown): never {
  throw new HttpError(status, detail);
}

export interface Reply {
  readonly status?: number;
  /** Undefined sends no body (with 204 unless a status is given). */
  readonly body?: unknown;
}

export const ok = (body: unknown, status = 200): Reply => ({ status, body });
export const noContent: Reply = { status: 204 };

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The body as a JSON object, or a 400. */
export function objectBody(body: unknown): Record<string, unknown> {
  if (!isRecord(body)) refuse(400, 'The request body must be a JSON object.');
  return body;
}

/** A required text field, or a 400 naming it. */
export function textField(body: Record<string, unknown>, field: string): string {
  const value = body[field];
  if (typeof value !== 'string' || value.trim() === '') refuse(400, `The field ${field} is required.`);
  return value;
}
