// Short-lived workers: the caps on the help one job brings in, and the work
// order a worker runs under, as a test set it through the control interface
// (`PUT /__control/workers/{id}/work-order`).
import { ok, refuse } from '../http';
import type { TenantStore } from '../store';
import { callerOf, type CallContext, type HandlerTable } from './types';

export const workOrderPath = (workerId: string) => `/workers/${encodeURIComponent(workerId)}/work-order`;

export function setWorkOrder(store: TenantStore, workerId: string, order: Record<string, unknown>): void {
  store.setDocument(workOrderPath(workerId), order);
}

function workOrder(call: CallContext) {
  const { tenant } = callerOf(call);
  const order = call.standin.store(tenant.id).document(workOrderPath(call.params.workerId ?? ''));
  return order === undefined ? refuse(404, 'No work order for that worker.') : ok(order);
}

/** How much help one job may bring in, the same for every tenant. */
export const WORKER_CAPS = { max_per_job: 3, job_credit_cap: 200 } as const;

export const workerHandlers: HandlerTable = {
  'workers.workOrder': { handle: workOrder },
  'workers.caps': { handle: (call) => (callerOf(call), ok({ ...WORKER_CAPS })) },
};
