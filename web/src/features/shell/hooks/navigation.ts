// How the shell moves between views: the one set-view operation, the
// marketplace mapping, and the window event any view sends to navigate.
import { COMMS_KEYS } from '../../../lib/page/navigate';
import { ACTIVE_DASHBOARD_KEY, type KeyValueStorage } from '../../../lib/page/page-storage';
import { useSwarmStore } from '../../../stores/swarm-store';

export { COMMS_KEYS, NAVIGATE_EVENT } from '../../../lib/page/navigate';
export { ACTIVE_DASHBOARD_KEY } from '../../../lib/page/page-storage';
export const INTEGRATIONS_FILTER_KEY = 'olvy_integrations_filter';

/**
 * "marketplace" is a place in the world, not a view: the camera goes back to
 * the orbs and the marketplace occupant takes the focus. Any other id passes.
 */
export function mapMarketplace(target: string): string {
  if (target !== 'marketplace') return target;
  const swarm = useSwarmStore.getState();
  if (swarm.cameraMode !== 'orbs') swarm.setCameraMode('orbs');
  const index = swarm.orchestrators.findIndex((entry) => entry.kind === 'marketplace');
  if (index >= 0) useSwarmStore.getState().setFocusIndex(index);
  return 'world';
}

/** The view that set-view stores for a target; a dashboard also becomes the stored one. */
export function resolveSetView(target: string, local: KeyValueStorage): string {
  const view = mapMarketplace(target);
  if (view.startsWith('dash:')) local.set(ACTIVE_DASHBOARD_KEY, view.slice('dash:'.length));
  return view;
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');

/**
 * One `olvy-navigate` detail: its side values go to session storage for the
 * views that read them; answers the view to show, or null to stay. It never
 * touches the stored dashboard: a "dash:" view carries its own id.
 */
export function resolveNavigateDetail(detail: unknown, session: KeyValueStorage): string | null {
  if (typeof detail !== 'object' || detail === null) return null;
  const d = detail as Record<string, unknown>;
  if (typeof d.filter === 'string') session.set(INTEGRATIONS_FILTER_KEY, d.filter);
  if (d.commsTab !== undefined) {
    session.set(COMMS_KEYS.tab, text(d.commsTab));
    session.set(COMMS_KEYS.number, text(d.commsNumber));
    session.set(COMMS_KEYS.name, text(d.commsName));
    session.set(COMMS_KEYS.callId, text(d.commsCallId));
  }
  if (typeof d.nav === 'string' && d.nav !== '') return mapMarketplace(d.nav);
  if (typeof d.path === 'string' && d.path !== '') return d.path;
  return null;
}
