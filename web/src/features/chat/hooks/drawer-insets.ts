// How much of the window's right side the drawer takes, written to the stage
// area and to the document's `--dock-inset` so other content keeps clear.
import { useEffect } from 'react';
import { useStageAreaStore } from '../../../stores/stage-area-store';

export const DRAWER_MAX_WIDTH = 420;
export const DRAWER_WIDTH_SHARE = 0.94;
/** The closed handle's diameter and its distance from the right edge. */
export const HANDLE_D = 34;
export const HANDLE_INSET = 10;
/** The room a closed drawer keeps: the handle and its distance. */
export const CLOSED_INSET = HANDLE_D + HANDLE_INSET;
export const DOCK_INSET_PROPERTY = '--dock-inset';

export const drawerWidth = (windowWidth: number) =>
  Math.min(DRAWER_MAX_WIDTH, Math.round(windowWidth * DRAWER_WIDTH_SHARE));

export interface DrawerInsets {
  readonly rightInset: number;
  readonly rightFull: number;
  readonly dockInset: number;
}

export function drawerInsets(windowWidth: number, open: boolean): DrawerInsets {
  if (!open) return { rightInset: CLOSED_INSET, rightFull: CLOSED_INSET, dockInset: CLOSED_INSET };
  const width = drawerWidth(windowWidth);
  return { rightInset: CLOSED_INSET + Math.round(0.72 * width), rightFull: CLOSED_INSET + width, dockInset: width };
}

function apply({ rightInset, rightFull, dockInset }: DrawerInsets) {
  const stage = useStageAreaStore.getState();
  stage.setRightInset(rightInset);
  stage.setRightFull(rightFull);
  document.documentElement.style.setProperty(DOCK_INSET_PROPERTY, `${dockInset}px`);
}

/** Keeps the insets current on every resize while mounted; gives the room back on removal. */
export function useDrawerInsets(open: boolean): void {
  useEffect(() => {
    const update = () => apply(drawerInsets(window.innerWidth, open));
    update();
    window.addEventListener('resize', update);
    return () => window.removeEventListener('resize', update);
  }, [open]);
  useEffect(
    () => () => {
      const stage = useStageAreaStore.getState();
      stage.setRightInset(0);
      stage.setRightFull(0);
      document.documentElement.style.removeProperty(DOCK_INSET_PROPERTY);
    },
    [],
  );
}
