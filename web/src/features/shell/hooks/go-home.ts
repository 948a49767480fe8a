// The WORLD action: back to the orbs with the lead in focus and the settings
// shortcut closed, then the world view.
import { useSwarmStore } from '../../../stores/swarm-store';
import { NAVIGATE_EVENT } from './navigation';

export function goHomeToOlvy(): void {
  const swarm = useSwarmStore.getState();
  if (swarm.cameraMode !== 'orbs') swarm.setCameraMode('orbs');
  const lead = swarm.orchestrators.findIndex((entry) => entry.orchestrator === true || entry.id === 'olvy');
  if (lead >= 0 && lead !== useSwarmStore.getState().focusIndex) useSwarmStore.getState().setFocusIndex(lead);
  if (useSwarmStore.getState().panelOpen) useSwarmStore.getState().closePanel();
  window.dispatchEvent(new CustomEvent(NAVIGATE_EVENT, { detail: { nav: 'world' } }));
}
