// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { useChatStore } from '../../stores/chat-store';
import { useNotificationStore } from '../../stores/notification-store';
import { answerApproval } from './answer-approval';

function pending() {
  useNotificationStore.getState().push({
    id: 'approval-a1',
    type: 'approval',
    agentName: 'Juno',
    summary: 'Requesting permission to send email',
    timestamp: '2030-05-01T10:00:00.000Z',
    approvalId: 'a1',
  });
  useChatStore.getState().addStatusAck({
    id: 'approval-a1',
    agentSlug: 'juno',
    text: 'Send your workspace',
    phase: 'received',
    timestamp: 0,
    approval: { approvalId: 'a1', askText: 'Send your workspace', doneText: 'Sent your workspace', danger: false },
  });
}

// The chat's inline answers use this function as the cards do.
describe('answerApproval', () => {
  it.each([
    [true, 'approved', ['Sent your workspace']],
    [false, 'denied', []],
  ])('approve %s resolves both stores as %s once the cloud took it', async (approve, result, lines) => {
    pending();
    const sent: Array<[string, boolean]> = [];
    await expect(answerApproval('a1', approve, async (id, value) => void sent.push([id, value]))).resolves.toBe(result);
    expect(sent).toEqual([['a1', approve]]);
    expect(useNotificationStore.getState().notifications[0]).toMatchObject({ resolved: true, resolvedResult: result });
    expect(useChatStore.getState().statusAcks).toEqual([]);
    expect(useChatStore.getState().messages.juno?.map((m) => m.content) ?? []).toEqual(lines);
  });

  it('resolves nothing when the cloud refused the answer', async () => {
    pending();
    await expect(
      answerApproval('a1', true, async () => {
        throw new Error('500');
      }),
    ).rejects.toThrow('500');
    expect(useNotificationStore.getState().notifications[0]?.resolved).toBeUndefined();
    expect(useChatStore.getState().statusAcks.map((a) => a.id)).toEqual(['approval-a1']);
  });
});
