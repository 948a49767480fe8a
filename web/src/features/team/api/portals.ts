// The portals page's reads: the portals, the invitations waiting on the user,
// and the audit of every connected portal (a portal whose audit fails is skipped).
import { useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { mergeActivity, readAudit, readPortals, type Portal } from '../hooks/portal-rules';

// Failures read as empty lists: the page then shows its "No portals yet" state.
const orNone = async <T>(read: () => Promise<T[]>): Promise<T[]> => {
  try {
    return await read();
  } catch {
    return [];
  }
};

export const usePortals = () =>
  useQuery({
    queryKey: ['portals'],
    queryFn: () => orNone(async () => readPortals(await api.portals.list())),
    staleTime: 15_000,
  });

export const usePendingPortals = () =>
  useQuery({
    queryKey: ['portals-pending'],
    queryFn: () => orNone(async () => readPortals(await api.portals.pending())),
    staleTime: 10_000,
  });

async function auditOf(portal: Portal) {
  const events = await orNone(async () => readAudit(await api.portals.getAudit(portal.id)));
  return { partner: portal.partner_user_name, events };
}

/** Read again whenever the number of connected portals changes. */
export const usePortalActivity = (connected: readonly Portal[]) =>
  useQuery({
    queryKey: ['portals-activity', connected.length],
    queryFn: async () => {
      const perPortal = [];
      for (const portal of connected) perPortal.push(await auditOf(portal));
      return mergeActivity(perPortal);
    },
    enabled: connected.length > 0,
  });
