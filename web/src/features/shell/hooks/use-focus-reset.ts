// At sign-in the world opens on its first occupant: at once when the roster is
// there, else the first time it fills, for at most 20 s.
import { useEffect } from 'react';
import { systemClock, type Clock } from '../../../lib/clock';
import { useSwarmStore } from '../../../stores/swarm-store';

export const FOCUS_RESET_WATCH_MS = 20_000;

function resetFocus(): boolean {
  const { orchestrators, focusIndex, setFocusIndex } = useSwarmStore.getState();
  if (orchestrators.length === 0) return false;
  if (focusIndex !== 0) setFocusIndex(0);
  return true;
}

export function useFocusReset(userId: string | null, clock: Clock = systemClock): void {
  useEffect(() => {
    if (!userId || resetFocus()) return;
    const unsubscribe = useSwarmStore.subscribe((state) => {
      if (state.orchestrators.length > 0) stop();
    });
    const timer = clock.setTimeout(() => unsubscribe(), FOCUS_RESET_WATCH_MS);
    const stop = () => {
      unsubscribe();
      clock.clearTimeout(timer);
      resetFocus();
    };
    return () => {
      unsubscribe();
      clock.clearTimeout(timer);
    };
  }, [userId, clock]);
}
