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
  readonly upload: (file: Blob) => Promise<string>;
  readonly contentUrl: (uploadId: string) => Promise<string>;
  readonly objectUrl: (file: Blob) => string;
  readonly release: (url: string) => void;
  /** A picture's natural width ÷ height; 4/3 when it cannot be read. */
  readonly ratioOf: (url: string) => Promise<number>;
  readonly clock: Clock;
}

/** The i-th file goes 20 × i units right of and below the drop point. */
export async function dropFilesOnBoard(
  files: readonly File[],
  at: Point,
  board: Pick<CanvasDocument, 'current' | 'commit'>,
  services: DropServices,
): Promise<void> {
  for (const [index, file] of files.entries()) {
    const place = { x: at.x + 20 * index, y: at.y + 20 * index };
    try {
      const uploadId = await services.upload(file);
      const mode = mediaModeOf(file.name);
      if (!mode) {
        const node = makeNode('file', place.x, place.y);
        const item = fileItem({ source: 'upload', name: file.name, mime_type: file.type });
        board.commit(addNode(board.current(), { ...node, title: file.name, items: [item] }));
        continue;
      }
      const local = services.objectUrl(file);
      const ratio = mode === 'video' ? DEFAULT_RATIO : await services.ratioOf(local);
      const node = mediaNodeFrom({ name: file.name, url: local, ratio, mode, fileRef: uploadId }, place);
      board.commit(addNode(board.current(), node));
      waitForContentUrl(
        services.clock,
        () => services.contentUrl(uploadId),
        (url) => {
          const shown = board.current().nodes.find((n) => n.id === node.id);
          if (shown && isLocalUrl(shown.url)) board.commit(updateNode(board.current(), node.id, { url }));
          services.release(local);
        },
      );
    } catch (error) {
      console.error('[canvas] File upload failed:', error);
    }
  }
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
