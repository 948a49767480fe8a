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
      const { entries } = await system.cloud('GET', '/journal?operation=localActions.register');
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
  await until(
    'the histories read',
    async () => {
      const { entries } = await system.cloud('GET', '/journal?operation=conversations.listMessages');
      return entries.length >= 2 ? true : null;
    },
    20_000,
  );
  await until(
    'the stream open',
    async () => {
      const pushed = await system.cloud('POST', '/streams/push', { event: 'goals_changed', data: {} });
      return pushed.delivered > 0 ? true : null;
    },
    20_000,
  );
}
