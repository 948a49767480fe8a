// What the lease list shows, decided without rendering.
import { businessPalette as colors } from '../../../lib/kit';
import type { PmLease } from './pm-records';

export type LeaseChip = 'active' | 'all' | 'terminated';

export const LEASE_CHIPS: ReadonlyArray<{ key: LeaseChip; label: string; color: string }> = [
  { key: 'active', label: 'Active', color: colors.green },
  { key: 'all', label: 'All', color: colors.warm },
  { key: 'terminated', label: 'Terminated', color: colors.muted },
];

export function leaseCounts(leases: readonly PmLease[]) {
  const of = (status: string) => leases.filter((l) => l.status === status).length;
  return { all: leases.length, active: of('active'), expired: of('expired'), terminated: of('terminated') };
}

/** The chip's rows matching the search in five fields (case ignored) or in the phone. */
export function shownLeases(leases: readonly PmLease[], chip: LeaseChip, search: string) {
  const needle = search.toLowerCase();
  return leases.filter(
    (l) =>
      (chip === 'all' || l.status === chip) &&
      (needle === '' ||
        [l.resident_name, l.property_name, l.property_address, l.email, l.lease_name].some((field) =>
          field?.toLowerCase().includes(needle),
        ) ||
        (l.phone?.includes(needle) ?? false)),
  );
}

const STATUS_COLORS: Readonly<Record<string, string>> = {
  active: colors.green,
  expired: colors.red,
  pending: colors.amber,
  terminated: colors.muted,
};

export const leaseStatusColor = (status: string | undefined) =>
  (status !== undefined && Object.hasOwn(STATUS_COLORS, status) ? STATUS_COLORS[status] : undefined) ?? colors.green;

export const EXPIRING_WINDOW_MS = 90 * 24 * 60 * 60 * 1000;

/** Active, and ending strictly between now and 90 days from now. */
export function isExpiring(lease: PmLease, now: number): boolean {
  if (lease.status !== 'active' || !lease.end_date) return false;
  const end = new Date(lease.end_date).getTime();
  return end > now && end < now + EXPIRING_WINDOW_MS;
}
