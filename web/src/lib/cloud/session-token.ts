// The session token is a JSON Web Token whose payload the page reads but never
// verifies: the cloud checks it on every request.

export interface SessionClaims {
  readonly exp?: unknown;
  readonly tenant_type?: unknown;
  readonly org_slug?: unknown;
  readonly [claim: string]: unknown;
}

/** The payload of a token, or null when it does not decode to an object. */
export function decodeClaims(token: string | null | undefined): SessionClaims | null {
  if (!token) return null;
  const payload = token.split('.')[1];
  if (!payload) return null;
  try {
    const base64 = payload.replace(/-/g, '+').replace(/_/g, '/');
    const padded = base64 + '='.repeat((4 - (base64.length % 4)) % 4);
    const bytes = Uint8Array.from(atob(padded), (c) => c.charCodeAt(0));
    const parsed: unknown = JSON.parse(new TextDecoder().decode(bytes));
    return typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed) ? (parsed as SessionClaims) : null;
  } catch {
    return null;
  }
}

/** A token is refreshed when it has less than this long to live. */
export const STALE_MARGIN_MS = 30_000;

/** True only for a token that decodes, has a numeric `exp`, and expires within the margin. */
export function isStale(token: string | null | undefined, now: number): boolean {
  const exp = decodeClaims(token)?.exp;
  return typeof exp === 'number' && Number.isFinite(exp) && exp * 1000 - now < STALE_MARGIN_MS;
}

/** Only a token saying "business" is a business tenant's; anything unreadable is personal. */
export const isBusinessToken = (token: string | null | undefined): boolean =>
  decodeClaims(token)?.tenant_type === 'business';

/** The workspace address of a business tenant's token, else null. */
export function businessOrgSlug(token: string | null | undefined): string | null {
  const claims = decodeClaims(token);
  if (claims?.tenant_type !== 'business') return null;
  return typeof claims.org_slug === 'string' && claims.org_slug !== '' ? claims.org_slug : null;
}
