// Files on the board: which are pictures or videos, the media node made from
// one, and the file item a file node lists.
import { fileExtension } from '../../../../lib/activity/file-kinds';
import { makeId, makeNode, type CanvasNode, type FileItem, type Point } from './model';

const IMAGES = new Set(['png', 'jpg', 'jpeg', 'gif', 'webp', 'svg']);
const VIDEOS = new Set(['mp4', 'webm', 'mov']);

/** "image" or "video" by the name's extension; none without a ".". */
export function mediaModeOf(name: string): 'image' | 'video' | null {
  if (!name.includes('.')) return null;
  const extension = fileExtension(name).toLowerCase();
  if (IMAGES.has(extension)) return 'image';
  if (VIDEOS.has(extension)) return 'video';
  return null;
}

/** The type of a picture's or video's bytes, from its extension ("image/jpeg" for jpg). */
export function mediaTypeOf(name: string): string | undefined {
  const mode = mediaModeOf(name);
  if (!mode) return undefined;
  const extension = fileExtension(name).toLowerCase();
  return `${mode}/${extension === 'jpg' ? 'jpeg' : extension}`;
}

export const DEFAULT_RATIO = 4 / 3;

/** A media node for one file at a point: 400 wide, as tall as the picture's shape needs. */
export function mediaNodeFrom(
  file: { name: string; url: string; ratio: number; mode: 'image' | 'video'; fileRef?: string },
  at: Point,
  id: string = makeId('node'),
): CanvasNode {
  return {
    ...makeNode('media', at.x, at.y, id),
    width: 400,
    height: Math.round(400 / file.ratio) + 32,
    title: file.name,
    url: file.url,
    aspectRatio: file.ratio,
    mediaMode: file.mode,
    ...(file.fileRef ? { file_ref: file.fileRef } : {}),
  };
}

export function fileItem(fields: Omit<FileItem, 'id'>, id: string = makeId('item')): FileItem {
  return { id, ...fields };
}

/** A local object address means nothing once the page is gone: it is shown, never saved. */
export const isLocalUrl = (url: string | undefined) => url !== undefined && url.startsWith('blob:');

export function withoutLocalUrls<T extends { readonly nodes: readonly CanvasNode[] }>(doc: T): T {
  return {
    ...doc,
    nodes: doc.nodes.map((node) => {
      if (!isLocalUrl(node.url)) return node;
      const { url: _local, ...kept } = node;
      return kept as CanvasNode;
    }),
  };
}
