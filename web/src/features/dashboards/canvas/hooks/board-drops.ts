// Files dropped on the board: each is uploaded in turn; a picture or video
// shows at once from its local bytes and switches to the cloud's address when
// that arrives, any other file becomes a file node listing it.
import type { Clock } from '../../../../lib/clock';
import { waitForContentUrl } from './content-url-wait';
import { addNode, updateNode } from './edits';
import { DEFAULT_RATIO, fileItem, isLocalUrl, mediaModeOf, mediaNodeFrom } from './media';
import { makeNode, type Point } from './model';
import type { CanvasDocument } from './use-canvas-document';

export interface DropServices {
  /** Uploads a file, with the path it was read from when it came from disk; answers the upload id. */
  readonly upload: (file: File, localPath?: string) => Promise<string>;
  readonly contentUrl: (uploadId: string) => Promise<string>;
  readonly objectUrl: (file: Blob) => string;
  readonly release: (url: string) => void;
  /** A picture's natural width ÷ height; 4/3 when it cannot be read. */
  readonly ratioOf: (url: string) => Promise<number>;
  readonly clock: Clock;
}

export type Board = Pick<CanvasDocument, 'current' | 'commit'>;

/**
 * Uploads one file and puts it on the board at a place: a picture or video
 * shows at once from its local bytes until the cloud's address arrives; any
 * other file becomes a file node listing it.
 */
export async function placeFile(
  file: File,
  place: Point,
  board: Board,
  services: DropServices,
  localPath?: string,
): Promise<void> {
  const uploadId = await services.upload(file, localPath);
  const mode = mediaModeOf(file.name);
  const fromDisk = localPath === undefined ? {} : { file_path: localPath };
  if (!mode) {
    const node = makeNode('file', place.x, place.y);
    const item = fileItem({
      source: 'upload',
      name: file.name,
      ...(file.type ? { mime_type: file.type } : {}),
      ...fromDisk,
    });
    board.commit(addNode(board.current(), { ...node, title: file.name, ...fromDisk, items: [item] }));
    return;
  }
  const local = services.objectUrl(file);
  const ratio = mode === 'video' ? DEFAULT_RATIO : await services.ratioOf(local);
  const node = mediaNodeFrom({ name: file.name, url: local, ratio, mode, fileRef: uploadId }, place);
  board.commit(addNode(board.current(), { ...node, ...fromDisk }));
  waitForContentUrl(
    services.clock,
    () => services.contentUrl(uploadId),
    (url) => {
      const shown = board.current().nodes.find((n) => n.id === node.id);
      if (shown && isLocalUrl(shown.url)) board.commit(updateNode(board.current(), node.id, { url }));
      services.release(local);
    },
  );
}

/** The i-th of `dropped` placed 20 × i units right of and below `at`; one that fails is logged and the next goes on. */
export async function placeInTurn<T>(
  dropped: readonly T[],
  at: Point,
  place: (one: T, point: Point) => Promise<void>,
): Promise<void> {
  for (const [index, one] of dropped.entries()) {
    try {
      await place(one, { x: at.x + 20 * index, y: at.y + 20 * index });
    } catch (error) {
      console.error('[canvas] File upload failed:', error);
    }
  }
}

export function dropFilesOnBoard(
  files: readonly File[],
  at: Point,
  board: Board,
  services: DropServices,
): Promise<void> {
  return placeInTurn(files, at, (file, point) => placeFile(file, point, board, services));
}

/** A picture's shape from its bytes, 4/3 when it does not load. */
export function pictureRatio(url: string): Promise<number> {
  return new Promise((resolve) => {
    const image = new Image();
    image.onload = () =>
      resolve(
        image.naturalWidth > 0 && image.naturalHeight > 0 ? image.naturalWidth / image.naturalHeight : DEFAULT_RATIO,
      );
    image.onerror = () => resolve(DEFAULT_RATIO);
    image.src = url;
  });
}
