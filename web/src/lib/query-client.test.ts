// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { useNotificationStore } from '../stores/notification-store';
import { createQueryClient } from './query-client';

const failing = () => Promise.reject(new Error('refused'));
const at = new Date('2030-01-02T03:04:05.000Z');

describe('failed changes without a failure handler of their own', () => {
  it.each([
    [
      'with an action text',
      { action: 'delete the custom integration' },
      "Couldn't delete the custom integration. Nothing was changed — try again.",
    ],
    ['without one', undefined, "That change didn't go through. Nothing was changed — try again."],
  ])('post one failure notification %s', async (_label, meta, summary) => {
    const client = createQueryClient(() => at);
    const mutation = client.getMutationCache().build(client, { mutationFn: failing, meta });
    await mutation.execute(undefined).catch(() => {});
    expect(useNotificationStore.getState().notifications).toEqual([
      {
        id: `mutation-error-${mutation.mutationId}-${at.getTime()}`,
        type: 'failure',
        agentName: 'System',
        summary,
        timestamp: '2030-01-02T03:04:05.000Z',
      },
    ]);
  });

  it('leave changes that handle their own failure alone', async () => {
    const client = createQueryClient(() => at);
    const mutation = client.getMutationCache().build(client, { mutationFn: failing, onError: () => {} });
    await mutation.execute(undefined).catch(() => {});
    expect(useNotificationStore.getState().notifications).toEqual([]);
  });

  it('keep cached answers fresh for 5 s', () => {
    expect(createQueryClient().getDefaultOptions().queries?.staleTime).toBe(5_000);
  });
});
