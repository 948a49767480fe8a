// The starting data: tenants with their documents and collections, users, and
// the update manifest. Passwords and the fixed multi-factor code live only in the
// seed file; they are test credentials of this stand-in.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

export type MfaMode = 'off' | 'required' | 'setup_required';

export interface SeedTenant {
  readonly id: string;
  readonly type: 'personal' | 'business';
  readonly org_slug: string;
  readonly branding: Record<string, unknown>;
  readonly machine_access?: boolean;
  readonly documents?: Record<string, unknown>;
  readonly collections?: Record<string, Array<Record<string, unknown> & { id: string }>>;
}

export interface SeedUser {
  readonly id: string;
  readonly tenant_id: string;
  readonly email: string;
  readonly password: string;
  readonly name: string;
  readonly mfa: MfaMode;
  /** Accepted in place of an authenticator code. */
  readonly mfa_code: string;
  readonly password_set: boolean;
  readonly email_verified: boolean;
  readonly onboarding_complete: boolean;
  readonly [field: string]: unknown;
}

export interface Seed {
  /** Data of the routes that need no sign-in (pricing, invitations). */
  readonly public?: Pick<SeedTenant, 'documents' | 'collections'>;
  readonly tenants: readonly SeedTenant[];
  readonly users: readonly SeedUser[];
  readonly update_manifest: Record<string, unknown>;
}

export const DEFAULT_SEED_PATH = fileURLToPath(new URL('../data/seed.json', import.meta.url));

function problem(path: string, what: string): never {
  throw new Error(`The seed file ${path} is not usable: ${what}.`);
}

/** Reads and checks a seed file; the checks catch the mistakes that would only show later as odd answers. */
export function loadSeed(path = DEFAULT_SEED_PATH): Seed {
  let seed: Seed;
  try {
    seed = JSON.parse(readFileSync(path, 'utf8')) as Seed;
  } catch (error) {
    problem(path, `it cannot be read as JSON (${(error as Error).message})`);
  }
  if (!Array.isArray(seed.tenants) || seed.tenants.length === 0) problem(path, 'it names no tenant');
  if (!Array.isArray(seed.users) || seed.users.length === 0) problem(path, 'it names no user');
  const tenantIds = new Set(seed.tenants.map((t) => t.id));
  for (const user of seed.users) {
    if (!tenantIds.has(user.tenant_id)) problem(path, `user ${user.id} names an unknown tenant`);
    if (typeof user.email !== 'string' || typeof user.password !== 'string') {
      problem(path, `user ${user.id} lacks an email or a password`);
    }
    if (!['off', 'required', 'setup_required'].includes(user.mfa))
      problem(path, `user ${user.id} has an unknown mfa mode`);
  }
  for (const tenant of seed.tenants) {
    for (const [collection, records] of Object.entries(tenant.collections ?? {}) as [string, { id?: unknown }[]][]) {
      if (!records.every((r) => typeof r.id === 'string')) problem(path, `a record of ${collection} has no id`);
    }
  }
  return seed;
}
