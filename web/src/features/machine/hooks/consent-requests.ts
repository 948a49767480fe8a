// Native grant requests and the cloud's machine-access requests become card
// notifications: one open card per kind and subject, one per companion.
import { useNotificationStore, type AppNotification } from '../../../stores/notification-store';
import { asciiLower, DEFAULT_ACTOR, grantSummary, machineAccessSummary, type MachineNeed } from './grant-text';

export const APP_GRANT_TYPE = 'app_grant';
export const MACHINE_ACCESS_TYPE = 'machine_access';

export interface GrantNotification extends AppNotification {
  readonly type: typeof APP_GRANT_TYPE;
  readonly approvalId: string;
  readonly grantBundleId?: string;
  readonly grantAppName: string;
  readonly grantKind: string;
  readonly grantSubject?: string;
}

export interface MachineAccessNotification extends AppNotification {
  readonly type: typeof MACHINE_ACCESS_TYPE;
  readonly approvalId: string;
  readonly machineAccessHelperId: string;
  readonly machineAccessNeeds: readonly MachineNeed[];
}

type Notify = Pick<ReturnType<typeof useNotificationStore.getState>, 'notifications' | 'push'>;

const text = (value: unknown): string | undefined => (typeof value === 'string' ? value : undefined);
const record = (value: unknown): Record<string, unknown> | null =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;

// Folders are settled natively by their exact path; applications by bundle id in any ASCII case.
const subjectKey = (kind: string, subject: string) => (kind === 'folder' ? subject : asciiLower(subject));

function isOpenGrant(notification: AppNotification, kind: string, key: string): boolean {
  if (notification.type !== APP_GRANT_TYPE || notification.resolved) return false;
  const card = notification as Partial<GrantNotification>;
  const cardKind = card.grantKind ?? 'app';
  return cardKind === kind && subjectKey(kind, card.grantSubject ?? card.grantBundleId ?? '') === key;
}

/** One `olvy-grant-request` payload: a card, unless it is malformed or an equal card is open. */
export function handleGrantRequest(
  payload: unknown,
  store: Notify = useNotificationStore.getState(),
  now: () => Date = () => new Date(),
): void {
  const event = record(payload);
  const nonce = text(event?.nonce);
  const displayName = text(event?.display_name);
  if (!event || !nonce || displayName === undefined) return;
  const kind = text(event.kind) || 'app';
  const bundleId = text(event.bundle_id);
  if (kind === 'app' && !bundleId) return;
  const subject = text(event.subject) || bundleId || '';
  const key = subjectKey(kind, subject);
  if (store.notifications.some((n) => isOpenGrant(n, kind, key))) return;
  const actor = text(event.actor) || DEFAULT_ACTOR;
  const notification: GrantNotification = {
    id: `app-grant-${nonce}`,
    type: APP_GRANT_TYPE,
    agentName: actor,
    summary: grantSummary(kind, displayName, text(event.action), actor, bundleId),
    timestamp: now().toISOString(),
    approvalId: nonce,
    grantBundleId: bundleId,
    grantAppName: displayName,
    grantKind: kind,
    grantSubject: subject,
  };
  store.push(notification);
}

/** One `machine_access_request` of the tenant stream: a card, unless malformed or that companion already has one open. */
export function handleMachineAccessRequest(
  payload: unknown,
  thisMachine: string,
  store: Notify = useNotificationStore.getState(),
  now: () => Date = () => new Date(),
): void {
  const request = record(payload);
  const requestId = text(request?.request_id);
  const helperId = text(request?.helper_id);
  const helperName = text(request?.helper_name);
  if (!request || !requestId || !helperId || !helperName) return;
  const given = Array.isArray(request.needs) ? request.needs : [];
  const needs = (['switch', 'companion'] as const).filter((need) => given.includes(need));
  if (needs.length === 0) return;
  const open = store.notifications.some(
    (n) =>
      n.type === MACHINE_ACCESS_TYPE &&
      !n.resolved &&
      (n as Partial<MachineAccessNotification>).machineAccessHelperId === helperId,
  );
  if (open) return;
  const notification: MachineAccessNotification = {
    id: `machine-access-${requestId}`,
    type: MACHINE_ACCESS_TYPE,
    agentName: helperName,
    summary: machineAccessSummary(helperName, needs, text(request.reason), thisMachine),
    timestamp: now().toISOString(),
    approvalId: requestId,
    machineAccessHelperId: helperId,
    machineAccessNeeds: needs,
  };
  store.push(notification);
}
