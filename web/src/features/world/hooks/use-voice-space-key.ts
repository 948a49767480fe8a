// The space bar wakes or ends voice from anywhere in the window, for the
// occupant in focus.
import { useEffect } from 'react';
import { voiceKeyAction } from '../../../lib/world/focus-slot';
import { useSwarmStore } from '../../../stores/swarm-store';
import { useVoiceStore } from '../../../stores/voice-store';

export function useVoiceSpaceKey(): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const { orchestrators, focusIndex } = useSwarmStore.getState();
      voiceKeyAction(event, useVoiceStore.getState(), orchestrators[focusIndex]?.id ?? '');
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
