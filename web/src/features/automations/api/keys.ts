import { recurringTasksKey } from '../../../lib/cloud/recurring-tasks';
import { webhookKeys } from '../../../lib/cloud/webhooks';

export const automationKeys = { tasks: recurringTasksKey, webhooksInbound: webhookKeys.inbound } as const;
