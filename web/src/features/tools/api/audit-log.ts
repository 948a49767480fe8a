// The latest tool executions, read only while the audit log is open.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import type { AuditEntry } from '../hooks/audit-log';
import { toolsKeys } from './keys';

export const AUDIT_LIMIT = 200;

export async function fetchAuditLog(): Promise<AuditEntry[]> {
  const answer = await api.toolsApi.auditLog<{ entries?: unknown } | null>(AUDIT_LIMIT, 0);
  return Array.isArray(answer?.entries) ? (answer.entries as AuditEntry[]) : [];
}

export const auditLogQuery = () =>
  queryOptions({ queryKey: toolsKeys.auditLog, queryFn: fetchAuditLog, staleTime: 10_000 });

export const useAuditLog = (open: boolean) => useQuery({ ...auditLogQuery(), enabled: open });
