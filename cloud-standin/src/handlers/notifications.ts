// A change of the notification settings: stored like any settings document,
// answered after the delay the control interface set (none by default), so a
// test can click again while a change is under way.
import { answerGeneric } from '../store';
import { callerOf, type CallContext, type HandlerTable } from './types';

async function update(call: CallContext) {
  const { tenant } = callerOf(call);
  const { standin } = call;
  if (standin.notificationsDelayMs > 0) await standin.sleep(standin.notificationsDelayMs);
  return answerGeneric(standin.store(tenant.id), call);
}

export const notificationHandlers: HandlerTable = {
  'user.updateNotifications': { handle: update },
};
