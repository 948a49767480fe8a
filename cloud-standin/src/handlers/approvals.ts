// The user's answer to a companion's request to run a tool: announced on the
// tenant stream as resolved, so every window closes its card.
import { objectBody, ok, refuse } from '../http';
import { streamKey } from '../state';
import { callerOf, type CallContext, type HandlerTable } from './types';

function answer(call: CallContext) {
  const { tenant } = callerOf(call);
  const approved = objectBody(call.body).approved;
  if (typeof approved !== 'boolean') refuse(400, 'The field approved must be true or false.');
  if (call.standin.failNextApprovalAnswer) {
    call.standin.failNextApprovalAnswer = false;
    refuse(500, 'The answer could not be delivered.');
  }
  const approvalId = call.params.approvalId ?? '';
  call.standin.hub.publish(streamKey(tenant.id, 'tenant'), 'tool_approval_resolved', {
    approval_id: approvalId,
    approved,
  });
  return ok({ approval_id: approvalId, approved });
}

export const approvalHandlers: HandlerTable = {
  'toolApprovals.answer': { handle: answer },
};
