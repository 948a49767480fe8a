// A member's colour, saved 150 ms after the slider stops, and the lead's world
// colours, each change shown at once and saved as a patch of what changed.
import { useCallback, useEffect, useRef, useState } from 'react';
import { api } from '../../../lib/cloud/api';
import type { Clock, TimerHandle } from '../../../lib/clock';
import { colorForHue, hueOfColor } from '../../../lib/companion/colors';
import { useWorldLookStore, type WorldLookRecord } from '../../../stores/world-look-store';
import { updateHelper, useRefreshHelper } from '../api/helper';

export const COLOR_SAVE_MS = 150;
export const DEFAULT_MEMBER_COLOR = '#FF6D00';

function useLatest<T>(value: T) {
  const ref = useRef(value);
  useEffect(() => {
    ref.current = value;
  });
  return ref;
}

export interface MemberColor {
  readonly color: string;
  setHue(hue: number): void;
  reset(): void;
}

export function useMemberColor(helperId: string, stored: string, clock: Clock): MemberColor {
  const [color, setColor] = useState(stored);
  const timer = useRef<TimerHandle | null>(null);
  const refresh = useLatest(useRefreshHelper(helperId));

  const save = useCallback(
    (next: string) => {
      // Failures are left alone: the next read of the team shows the stored colour.
      updateHelper(helperId, { color: next }).then(
        () => void refresh.current(),
        () => {},
      );
    },
    [helperId, refresh],
  );

  const cancel = useCallback(() => {
    if (timer.current !== null) clock.clearTimeout(timer.current);
    timer.current = null;
  }, [clock]);
  useEffect(() => cancel, [cancel]);

  const setHue = useCallback(
    (hue: number) => {
      const next = colorForHue(hue);
      setColor(next);
      cancel();
      timer.current = clock.setTimeout(() => {
        timer.current = null;
        save(next);
      }, COLOR_SAVE_MS);
    },
    [cancel, clock, save],
  );

  const reset = useCallback(() => {
    cancel();
    setColor(DEFAULT_MEMBER_COLOR);
    save(DEFAULT_MEMBER_COLOR);
  }, [cancel, save]);

  return { color, setHue, reset };
}

export type WorldPart = 'floor' | 'worker';

export interface WorldColorRow {
  readonly matching: boolean;
  /** The hue and colour the slider shows. */
  readonly hue: number;
  readonly color: string;
  setHue(hue: number): void;
  setMatching(on: boolean): void;
}

const keys = (part: WorldPart) =>
  part === 'floor'
    ? ({ color: 'floor_color', synced: 'floor_synced' } as const)
    : ({ color: 'worker_color', synced: 'worker_synced' } as const);

/** Applies the patch to the world at once, then saves it; a failed save is only logged. */
export function changeWorldLook(patch: WorldLookRecord): void {
  useWorldLookStore.getState().apply(patch);
  api.user.updatePreferences({ world_look: patch }).catch((error: unknown) => {
    console.warn('[world-look] Save failed:', error);
  });
}

export function useWorldColor(part: WorldPart, leadColor: string): WorldColorRow {
  const stored = useWorldLookStore((state) => (part === 'floor' ? state.floorColor : state.workerColor));
  const matching = useWorldLookStore((state) => (part === 'floor' ? state.floorSynced : state.workerSynced));
  const shown = matching ? leadColor : (stored ?? leadColor);
  const names = keys(part);
  return {
    matching,
    hue: hueOfColor(shown),
    color: shown,
    setHue: (hue) => changeWorldLook({ [names.color]: colorForHue(hue), [names.synced]: false }),
    setMatching: (on) =>
      changeWorldLook(on ? { [names.synced]: true } : { [names.synced]: false, [names.color]: stored ?? leadColor }),
  };
}
