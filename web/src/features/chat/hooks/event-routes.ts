// Every event type of the tenant stream and the handler it goes to.
import { laterHandlers } from './later-handlers';
import { ownHandlers, type StreamHandler } from './stream-handlers';

const routes = { ...ownHandlers, ...laterHandlers };

export type TenantEventType = keyof typeof routes;
export type StreamHandlers = Record<TenantEventType, StreamHandler>;

export const defaultHandlers: StreamHandlers = routes;
export const TENANT_EVENT_TYPES = Object.keys(routes) as TenantEventType[];

/** Events after which the library lists are refreshed. */
export const LIBRARY_EVENTS: ReadonlySet<string> = new Set<TenantEventType>([
  'task_dispatched',
  'task_started',
  'task_completed',
  'task_failed',
  'task_cancelled',
  'bot_spawned',
  'bot_dissolved',
  'ke_artifact',
  'knowledge_changed',
  'recurring_task_started',
  'recurring_task_completed',
  'recurring_task_failed',
]);

/** Events that also become a line of the activity log. */
export const ACTIVITY_EVENTS: ReadonlySet<string> = new Set<TenantEventType>([
  'task_progress',
  'task_failed',
  'recurring_task_failed',
  'graph_node_added',
  'ke_artifact',
  'knowledge_changed',
  'collection_sync_complete',
  'integration_connected',
  'integration_disconnected',
  'calendar_changed',
]);

export const LIBRARY_KEYS = [['library-reports'], ['library-artifacts-list'], ['library-overview']] as const;
/** After the first library event of a burst. */
export const LIBRARY_REFRESH_DELAY_MS = 1_500;
/** Shared with the views that show the library and the integrations. */
export const LIBRARY_REFETCH_MS = 120_000;
export const LIBRARY_STALE_MS = 30_000;
export const INTEGRATIONS_REFETCH_MS = 300_000;
