// Answering a tool approval; the chat's inline answers use the same function.
export { ANSWER_FAILED, answerApproval, type ApprovalResult } from '../../../lib/approvals/answer-approval';
