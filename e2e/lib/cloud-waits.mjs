// What a test waits for from the cloud stand-in after signing in.
import { until } from './system.mjs';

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
