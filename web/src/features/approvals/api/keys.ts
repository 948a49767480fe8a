export const approvalKeys = { config: ['tool-approval-config'] } as const;
