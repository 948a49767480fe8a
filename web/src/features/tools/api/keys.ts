import { webhookKeys } from '../../../lib/cloud/webhooks';

export const toolsKeys = {
  functions: ['custom-functions'],
  webhooks: webhookKeys.all,
  webhooksInbound: webhookKeys.inbound,
  auditLog: ['tool-audit-log'],
} as const;
