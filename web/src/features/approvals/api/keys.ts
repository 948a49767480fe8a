import { toolApprovalKeys } from '../../../lib/cloud/tool-approval-config';

export const approvalKeys = { config: toolApprovalKeys.config } as const;
