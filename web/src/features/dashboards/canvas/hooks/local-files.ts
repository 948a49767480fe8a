// Files read from this machine's disk: the media picker, drops from the
// desktop, and a file node's "Upload". Each is uploaded with its local path.
import type { OpenDialogOptions } from '../../../../lib/native/dialog';
import { lastPart } from '../../../../lib/schema-widget/document-list';
import { placeFile, placeInTurn, type Board, type DropServices } from './board-drops';
import { insertItems } from './edits';
import { fileItem, mediaModeOf, mediaTypeOf } from './media';
import type { Point } from './model';

export interface LocalServices extends DropServices {
  readonly openDialog: (options: OpenDialogOptions) => Promise<string | string[] | null>;
  readonly readFile: (path: string) => Promise<Uint8Array>;
}

const MEDIA_FILTERS = [
  { name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'gif', 'webp', 'svg'] },
  { name: 'Videos', extensions: ['mp4', 'webm', 'mov'] },
];

const NODE_FILTERS = [
  ...MEDIA_FILTERS,
  { name: 'Documents', extensions: ['pdf', 'doc', 'docx', 'txt', 'md', 'csv', 'xlsx'] },
  { name: 'All Files', extensions: ['*'] },
];

const chosenPaths = (chosen: string | string[] | null): string[] =>
  chosen === null ? [] : Array.isArray(chosen) ? chosen : [chosen];

/** A file's bytes from disk, named by the path's last part and typed when it is a picture or video. */
async function readLocal(path: string, services: LocalServices): Promise<File> {
  const name = lastPart(path);
  const type = mediaTypeOf(name);
  return new File([(await services.readFile(path)) as BlobPart], name, type ? { type } : {});
}

/** The add menu's "Media": one picture or video from disk, placed at `at`. */
export async function pickMedia(at: Point, board: Board, services: LocalServices): Promise<void> {
  try {
    const [path] = chosenPaths(await services.openDialog({ multiple: false, filters: MEDIA_FILTERS }));
    if (path === undefined || !mediaModeOf(lastPart(path))) return;
    await placeFile(await readLocal(path, services), at, board, services, path);
  } catch (error) {
    console.error('[canvas] Media upload failed:', error);
  }
}

/** Files dropped from the desktop always make nodes, placed in turn as browser drops are. */
export function dropPathsOnBoard(
  paths: readonly string[],
  at: Point,
  board: Board,
  services: LocalServices,
): Promise<void> {
  return placeInTurn(paths, at, async (path, point) =>
    placeFile(await readLocal(path, services), point, board, services, path),
  );
}

/** A file node's "Upload": the chosen files appended in turn; one that fails is skipped. */
export async function uploadIntoNode(nodeId: string, board: Board, services: LocalServices): Promise<void> {
  let paths: string[];
  try {
    paths = chosenPaths(await services.openDialog({ multiple: true, filters: NODE_FILTERS }));
  } catch (error) {
    console.error('[canvas] File node upload failed:', error);
    return;
  }
  for (const path of paths) {
    try {
      const file = await readLocal(path, services);
      await services.upload(file, path);
      const item = fileItem({
        source: 'upload',
        name: file.name,
        file_path: path,
        ...(file.type ? { mime_type: file.type } : {}),
      });
      board.commit(insertItems(board.current(), nodeId, -1, [item]));
    } catch (error) {
      console.error('[canvas] File node upload failed:', error);
    }
  }
}
