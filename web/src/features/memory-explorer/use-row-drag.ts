// Dragging a row onto a folder: armed by a primary press, started after 6 px,
// aimed at the first element under the pointer that names a drop folder.
import { useCallback, useEffect, useRef, useState } from 'react';
import { swallowReleaseClick } from '../../lib/page/release-click';
import { isInside, type FolderRecord, type TreeNode } from './tree';

export const DRAG_THRESHOLD = 6;
/** The attribute naming a drop folder: a folder id, or "" for the top. */
export const DROP_ATTRIBUTE = 'data-drop-folder';

export interface DragState {
  readonly node: TreeNode;
  readonly x: number;
  readonly y: number;
  /** Where a release would move it: a folder id, null for the top, undefined for nowhere. */
  readonly target: string | null | undefined;
}

export function dropTargetAt(
  element: Element | null,
  dragged: TreeNode,
  folders: readonly FolderRecord[],
): string | null | undefined {
  const named = element?.closest(`[${DROP_ATTRIBUTE}]`);
  if (!named) return undefined;
  const id = named.getAttribute(DROP_ATTRIBUTE) ?? '';
  if (id === '') return null;
  if (dragged.kind === 'folder' && isInside(folders, id, dragged.id)) return undefined;
  return id;
}

export function useRowDrag(folders: readonly FolderRecord[], onDrop: (node: TreeNode, target: string | null) => void) {
  const [drag, setDrag] = useState<DragState | null>(null);
  const armed = useRef<{ node: TreeNode; x: number; y: number } | null>(null);
  const live = useRef<DragState | null>(null);
  const latest = useRef({ folders, onDrop });
  useEffect(() => {
    latest.current = { folders, onDrop };
  }, [folders, onDrop]);

  const arm = useCallback((node: TreeNode, event: { button: number; clientX: number; clientY: number }) => {
    if (event.button !== 0) return;
    armed.current = { node, x: event.clientX, y: event.clientY };
  }, []);

  useEffect(() => {
    const onMove = (event: PointerEvent) => {
      const start = armed.current;
      if (!start) return;
      if (!live.current && Math.hypot(event.clientX - start.x, event.clientY - start.y) < DRAG_THRESHOLD) return;
      if (!live.current) document.body.style.userSelect = 'none';
      const under = document.elementFromPoint(event.clientX, event.clientY);
      live.current = {
        node: start.node,
        x: event.clientX,
        y: event.clientY,
        target: dropTargetAt(under, start.node, latest.current.folders),
      };
      setDrag(live.current);
    };
    const onUp = () => {
      const ended = live.current;
      armed.current = null;
      live.current = null;
      if (!ended) return;
      document.body.style.userSelect = '';
      setDrag(null);
      swallowReleaseClick();
      if (ended.target !== undefined) latest.current.onDrop(ended.node, ended.target);
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    return () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      document.body.style.userSelect = '';
    };
  }, []);

  return { drag, arm };
}
