// What a machine-access card's "Allow" asks of the cloud.
import { setMachineAccess } from './machine-access';
import { setCompanionAccess } from './companions';

/** Window event after a card granted machine access; the machine pane reloads on it. */
export const MACHINE_ACCESS_CHANGED_EVENT = 'olvy-machine-access-changed';

/** The switch first, then the companion, each awaited in turn. */
export async function grantMachineAccess(companionId: string, needs: readonly string[]): Promise<void> {
  if (needs.includes('switch')) await setMachineAccess(true);
  if (needs.includes('companion')) await setCompanionAccess(companionId, true);
}
