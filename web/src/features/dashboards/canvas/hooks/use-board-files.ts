// How files reach the board: browser drops on it or on a file node, the media
// picker, drops from the desktop, and a file node's "Upload" and "Insert".
import { useEffect, useLayoutEffect, useRef, type DragEvent } from 'react';
import type { Clock } from '../../../../lib/clock';
import { openFileDialog } from '../../../../lib/native/dialog';
import { readFile } from '../../../../lib/native/local-fs';
import { stoppable } from '../../../../lib/native/native-call';
import { onDragDropEvent } from '../../../../lib/native/window';
import { contentUrlOf, uploadBoardFile } from '../api/canvas';
import { dropFilesOnBoard, pictureRatio } from './board-drops';
import { insertItems, moveItem, removeItem } from './edits';
import type { View } from './geometry';
import { dropPathsOnBoard, pickMedia, uploadIntoNode, type LocalServices } from './local-files';
import type { Point } from './model';
import { dropFilesOnNode, pickedFileItem, type FileActions } from './node-files';
import type { CanvasDocument } from './use-canvas-document';

/** New nodes from the "+" menu go this far into the visible board. */
export const ADD_OFFSET = 200;

export interface BoardFileParts {
  readonly board: CanvasDocument;
  readonly container: { readonly current: HTMLElement | null };
  readonly view: { readonly current: View };
  readonly clock: Clock;
  /** Stand-ins for the cloud's and the page's own services. */
  readonly services?: Partial<LocalServices>;
}

export function useBoardFiles({ board, container, view, clock, services: given }: BoardFileParts) {
  const services: LocalServices = {
    upload: uploadBoardFile,
    contentUrl: contentUrlOf,
    objectUrl: (file) => URL.createObjectURL(file),
    release: (url) => URL.revokeObjectURL(url),
    ratioOf: pictureRatio,
    clock,
    openDialog: openFileDialog,
    readFile,
    ...given,
  };
  /** A point of the window on the board: (pointer − view corner − pan) ÷ zoom; (200, 200) without a view. */
  const canvasPoint = (x: number, y: number): Point => {
    const box = container.current?.getBoundingClientRect();
    const { pan, zoom } = view.current;
    return box ? { x: (x - box.left - pan.x) / zoom, y: (y - box.top - pan.y) / zoom } : { x: 200, y: 200 };
  };

  const latest = useRef({ board, services, canvasPoint });
  useLayoutEffect(() => {
    latest.current = { board, services, canvasPoint };
  });

  // Files the desktop hands the web view itself; the main window passes them on as page drops instead.
  useEffect(() => {
    return stoppable(
      onDragDropEvent((event) => {
        if (event.type !== 'drop' || event.paths.length === 0) return;
        const now = latest.current;
        void dropPathsOnBoard(
          event.paths,
          now.canvasPoint(event.position.x, event.position.y),
          now.board,
          now.services,
        );
      }),
    );
  }, []);

  const dropOnBoard = (event: DragEvent) => {
    const files = [...event.dataTransfer.files];
    if (files.length === 0) return;
    event.preventDefault();
    void dropFilesOnBoard(files, canvasPoint(event.clientX, event.clientY), board, services);
  };

  const addMedia = () => {
    const { pan, zoom } = view.current;
    void pickMedia({ x: -pan.x / zoom + ADD_OFFSET, y: -pan.y / zoom + ADD_OFFSET }, board, services);
  };

  const fileActions: FileActions = {
    remove: (nodeId, itemId) => board.commit(removeItem(board.current(), nodeId, itemId)),
    move: (nodeId, from, target) => {
      const moved = moveItem(board.current(), nodeId, from, target);
      if (moved !== board.current()) board.commit(moved);
    },
    drop: (nodeId, files, index) => void dropFilesOnNode(files, nodeId, index, board, services),
    upload: (nodeId) => void uploadIntoNode(nodeId, board, services),
    insert: (nodeId, picked) => board.commit(insertItems(board.current(), nodeId, -1, [pickedFileItem(picked)])),
  };

  return { dropOnBoard, addMedia, fileActions };
}
