// The cloud as unit tests see it: msw answers requests to the client's API base.
// Each feature keeps its default answers beside it (`api/cloud-handlers.ts`);
// they are all gathered here, and a test adds what differs with `cloud.use`.
import type { RequestHandler } from 'msw';
import { setupServer } from 'msw/node';
import { API_BASE } from '../lib/cloud/cloud-client';

const featureHandlers = Object.values(
  import.meta.glob<{ handlers: readonly RequestHandler[] }>('../features/*/api/cloud-handlers.ts', { eager: true }),
).flatMap((module) => module.handlers);

export const cloud = setupServer(...featureHandlers);

/** An address under the API base, for msw handlers. */
export const at = (path: string) => `${API_BASE}${path}`;

/** A session token whose payload holds `claims`; the signature is never checked by the page. */
export function makeJwt(claims: Record<string, unknown>): string {
  const encode = (value: unknown) =>
    btoa(JSON.stringify(value)).replace(/=+$/, '').replace(/\+/g, '-').replace(/\//g, '_');
  return `${encode({ alg: 'HS256', typ: 'JWT' })}.${encode(claims)}.signature`;
}
