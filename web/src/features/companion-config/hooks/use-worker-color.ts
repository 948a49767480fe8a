// The workers' colour as Olvy's pane sets it: applied to the world at once,
// then saved; a failed save raises the interface-wide notice.
import { useMutation } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { colorForHue } from '../../../lib/companion/colors';
import { useWorldLookStore, type WorldLookRecord } from '../../../stores/world-look-store';

export function useWorkerColor(olvyColor: string) {
  const synced = useWorldLookStore((state) => state.workerSynced);
  const stored = useWorldLookStore((state) => state.workerColor);
  const save = useMutation({
    meta: { action: "save the workers' colour" },
    mutationFn: (patch: WorldLookRecord) => api.user.updatePreferences({ world_look: patch }),
  });
  const change = (patch: WorldLookRecord) => {
    useWorldLookStore.getState().apply(patch);
    save.mutate(patch);
  };
  return {
    synced,
    color: synced ? olvyColor : (stored ?? olvyColor),
    setHue: (hue: number) => change({ worker_color: colorForHue(hue), worker_synced: false }),
    toggleSynced: () =>
      change(synced ? { worker_synced: false, worker_color: stored ?? olvyColor } : { worker_synced: true }),
  };
}
