// What tests do with the cloud stand-in beyond its control interface: wait for
// the signed-in page's registrations and streams, and call its API as another
// device of the user would.
import { cloudOrigin, until } from './system.mjs';

/**
 * Signs `user` in as another device and sends one API request with that
 * session; answers the response.
 */
export async function asOtherDevice(user, method, path, body) {
  const login = await fetch(`${cloudOrigin}/api/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ ...user, device_id: 'e2e-other-device' }),
  });
  if (login.status !== 200) throw new Error(`signing in as ${user.email} answered ${login.status}`);
  const { jwt } = await login.json();
  return fetch(`${cloudOrigin}/api${path}`, {
    method,
    headers: { Authorization: `Bearer ${jwt}`, ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
}

/**
 * Waits until the signed-in page has registered this desktop for cloud actions
 * and opened the tenant stream the actions arrive on; answers the registration
 * as the cloud's journal holds it.
 */
export async function untilCloudActionsListen(system) {
  const registration = await until(
    'the device registration',
    async () => {
      const entries = await journalOf(system).entries('localActions.register');
      return entries.find((entry) => entry.status === 200);
    },
    20_000,
  );
  await until(
    'the tenant stream',
    async () => {
      const streams = await system.cloud('GET', '/streams?stream=tenant');
      return (streams.open ?? streams.count ?? 0) >= 1;
    },
    20_000,
  );
  return registration;
}

/**
 * Waits until the signed-in page has read the companions' histories and its
 * tenant stream takes events (a harmless push is delivered).
 */
export async function untilChatStreamOpen(system) {
  await journalOf(system).until('conversations.listMessages', 2);
  await until(
    'the stream open',
    async () => {
      const pushed = await system.cloud('POST', '/streams/push', { event: 'goals_changed', data: {} });
      return pushed.delivered > 0 ? true : null;
    },
    20_000,
  );
}

/**
 * Reads the cloud journal from a mark, so a step sees only the requests it
 * caused. The mark starts at the journal's beginning; `mark(seq)` moves it to
 * `seq`, or to the journal's end when none is given. `entries(operation)`
 * answers the entries after the mark (every operation's when none is named);
 * `until(operation, count, limitMs)` waits for at least `count` of them and
 * answers them all.
 */
export function journalOf(system) {
  let since = 0;
  const entries = async (operation) => {
    const query = new URLSearchParams({ ...(operation === undefined ? {} : { operation }), since: String(since) });
    return (await system.cloud('GET', `/journal?${query}`)).entries;
  };
  return {
    async mark(seq) {
      since = seq ?? (await system.cloud('GET', '/journal')).entries.at(-1)?.seq ?? 0;
    },
    entries,
    until: (operation, count = 1, limitMs = 20_000) =>
      until(
        `${count} × ${operation} in the journal`,
        async () => {
          const found = await entries(operation);
          return found.length >= count ? found : null;
        },
        limitMs,
      ),
  };
}
