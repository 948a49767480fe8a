// The one way an approval is answered, from a card, a toast or the chat: the
// answer goes to the cloud, and only once it arrived are the notification and
// the chat's step resolved. A failed answer leaves both as they were.
import { directApi } from '../cloud/api';
import { useChatStore } from '../../stores/chat-store';
import { useNotificationStore } from '../../stores/notification-store';

export type ApprovalResult = 'approved' | 'denied';
export const ANSWER_FAILED = "Couldn't send that — try again";

export type SendAnswer = (approvalId: string, approved: boolean) => Promise<unknown>;

const sendToCloud: SendAnswer = (approvalId, approved) => directApi.toolApprovals.answer(approvalId, approved);

/** Rejects when the cloud did not take the answer; nothing is resolved then. */
export async function answerApproval(
  approvalId: string,
  approve: boolean,
  send: SendAnswer = sendToCloud,
): Promise<ApprovalResult> {
  await send(approvalId, approve);
  const result: ApprovalResult = approve ? 'approved' : 'denied';
  useNotificationStore.getState().resolveApproval(approvalId, result);
  useChatStore.getState().resolveApprovalAck(approvalId, result);
  return result;
}
