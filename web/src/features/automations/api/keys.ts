import { webhookKeys } from '../../../lib/cloud/webhooks';

export const automationKeys = { tasks: ['recurring-tasks'], webhooksInbound: webhookKeys.inbound } as const;
