// What the work-order list and detail show, decided without rendering.
import { AlertTriangle, CheckCircle2, Clock, XCircle, type LucideIcon } from 'lucide-react';
import { businessPalette as colors } from '../../../lib/kit';
import type { PmWorkOrder } from './pm-records';

export type WorkOrderChip = 'all' | 'open' | 'in_progress' | 'completed' | 'cancelled';

const CHIPS: ReadonlyArray<{ key: WorkOrderChip; label: string; color: string }> = [
  { key: 'all', label: 'All', color: colors.warm },
  { key: 'open', label: 'Open', color: colors.warm },
  { key: 'in_progress', label: 'In Progress', color: colors.amber },
  { key: 'completed', label: 'Completed', color: colors.green },
  { key: 'cancelled', label: 'Cancelled', color: colors.muted },
];

export interface WorkOrderTotals {
  readonly total: number;
  readonly active: number;
}

export function workOrderTotals(counts: Readonly<Record<string, number>>): WorkOrderTotals {
  const total = Object.values(counts).reduce((sum, n) => sum + n, 0);
  return { total, active: (counts.open ?? 0) + (counts.in_progress ?? 0) };
}

/**
 * The chips with their counts: "All" and "Open" always, the others only above
 * 0. Without counts (a failed read) the chips carry none.
 */
export function workOrderChips(counts: Readonly<Record<string, number>> | null) {
  const total = counts ? workOrderTotals(counts).total : undefined;
  return CHIPS.map((chip) => ({
    ...chip,
    count: counts ? (chip.key === 'all' ? total : (counts[chip.key] ?? 0)) : undefined,
  })).filter((chip) => chip.key === 'all' || chip.key === 'open' || (chip.count ?? 0) > 0);
}

/** The chip's rows matching the search in five fields, case ignored. */
export function shownWorkOrders(orders: readonly PmWorkOrder[], chip: WorkOrderChip, search: string) {
  const needle = search.toLowerCase();
  return orders.filter(
    (w) =>
      (chip === 'all' || w.status === chip) &&
      (needle === '' ||
        [w.title, w.description, w.property_name, w.requested_by, w.category].some((field) =>
          field?.toLowerCase().includes(needle),
        )),
  );
}

/** A status as shown: its first underscore as a blank. */
export const statusText = (status: string | undefined) => (status ?? '').replace('_', ' ');

const STATUS_LOOKS: Readonly<Record<string, { color: string; Icon: LucideIcon }>> = {
  open: { color: colors.warm, Icon: AlertTriangle },
  in_progress: { color: colors.amber, Icon: Clock },
  completed: { color: colors.green, Icon: CheckCircle2 },
  cancelled: { color: colors.muted, Icon: XCircle },
};

export const statusLook = (status: string | undefined) =>
  (status !== undefined && Object.hasOwn(STATUS_LOOKS, status) ? STATUS_LOOKS[status] : undefined) ?? {
    color: colors.muted,
    Icon: AlertTriangle,
  };

export const emptyWorkOrdersText = (chip: WorkOrderChip) =>
  chip === 'all' ? 'No work orders found.' : `No ${statusText(chip)} work orders.`;
