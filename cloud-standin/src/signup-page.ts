// The cloud's account-creation page, outside /api: the interface's "Create one"
// opens it in the system browser. The stand-in makes no accounts; the page
// names the seeded ones to sign in with instead.
import type { Seed } from './seed';

export const SIGNUP_PATH = '/signup';

const escapeHtml = (text: string) => text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

export function signupPage(seed: Seed): string {
  const tenantType = new Map(seed.tenants.map((tenant) => [tenant.id, tenant.type]));
  const rows = seed.users
    .map((user) => `<li>${escapeHtml(user.email)} (${escapeHtml(tenantType.get(user.tenant_id) ?? 'unknown')})</li>`)
    .join('');
  return (
    '<!doctype html><html><head><meta charset="utf-8"><title>Create an account</title></head><body>' +
    '<h1>Create an account</h1>' +
    '<p>This is the local cloud stand-in: it does not make new accounts. Sign in with one of its seeded accounts:</p>' +
    `<ul>${rows}</ul>` +
    '<p>Their passwords are in cloud-standin/README.md, and ./scripts/run prints them.</p>' +
    '</body></html>'
  );
}
