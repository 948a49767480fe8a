// Prints the cloud stand-in's seeded accounts to sign in with, from its seed.
//   node scripts/lib/accounts.mjs [SEED_FILE]
import { readFileSync } from 'node:fs';

const seedFile = process.argv[2] ?? new URL('../../cloud-standin/data/seed.json', import.meta.url);
const seed = JSON.parse(readFileSync(seedFile, 'utf8'));
const tenantType = new Map(seed.tenants.map((tenant) => [tenant.id, tenant.type]));

const width = Math.max(...seed.users.map((user) => user.email.length));

console.log("Sign in with one of the cloud stand-in's seeded accounts:");
for (const user of seed.users) {
  const type = tenantType.get(user.tenant_id) ?? 'unknown';
  console.log(
    `  ${type.padEnd(9)} ${user.email.padEnd(width)}  password ${user.password}  second-factor code ${user.mfa_code}`,
  );
}
console.log(
  'Second-factor sign-in is off for these accounts; when it is on, the code above is accepted, and codes' +
    ' sent by e-mail are at /__control/outbox (see cloud-standin/README.md).',
);
