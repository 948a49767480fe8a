// A canvas dashboard: loading its board, saving it whole, and telling the
// cloud the user is looking at it.
import { MutationObserver, queryOptions, useQuery, type QueryClient } from '@tanstack/react-query';
import { openFileNatively } from '../../../../lib/native/workspace';
import { openExternalUrl } from '../../../../lib/safe-links';
import { api } from '../../../../lib/cloud/api';
import { apiUpload } from '../../../../lib/cloud/cloud-client';
import { withoutLocalUrls } from '../hooks/media';
import { readCanvas, type CanvasDoc, type FileItem } from '../hooks/model';

export interface CanvasDashboard {
  readonly id: string;
  readonly name: string | null;
  /** "canvas" for a board; anything else is a card dashboard. */
  readonly viewType: string | null;
  readonly doc: CanvasDoc;
}

function readCanvasDashboard(answer: unknown, id: string): CanvasDashboard {
  const record = typeof answer === 'object' && answer !== null ? (answer as Record<string, unknown>) : {};
  return {
    id,
    name: typeof record.name === 'string' && record.name !== '' ? record.name : null,
    viewType: typeof record.view_type === 'string' ? record.view_type : null,
    doc: readCanvas(record.cards),
  };
}

// Read afresh each time the board opens: it is loaded once and then edited locally.
export const canvasQuery = (id: string) =>
  queryOptions({
    queryKey: ['dashboards', 'canvas', id] as const,
    queryFn: async () => readCanvasDashboard(await api.dashboards.get<unknown>(id), id),
    retry: false,
    staleTime: 0,
    gcTime: 0,
    refetchOnWindowFocus: false,
    refetchOnReconnect: false,
    refetchOnMount: false,
  });

export const useCanvasDashboard = (id: string | null) =>
  useQuery({ ...canvasQuery(id ?? ''), enabled: id !== null && id !== '' });

/**
 * Saves the board. It runs outside any view, so a save scheduled just before
 * the view is left still happens; a failure raises the shared notice.
 */
export async function saveCanvas(client: QueryClient, id: string, doc: CanvasDoc): Promise<void> {
  const observer = new MutationObserver(client, {
    mutationFn: (board: CanvasDoc) =>
      api.dashboards.updateCanvas(id, withoutLocalUrls({ nodes: board.nodes, edges: board.edges })),
    meta: { action: 'save the board' },
  });
  try {
    await observer.mutate(doc);
  } catch {
    // Told through the notice; the board on screen stays and the next change saves it again.
  }
}

/** Where the user is; a refusal changes nothing. */
export async function reportCanvasFocus(id: string, name: string | null): Promise<void> {
  try {
    await api.activeContext.update({ focus_type: 'canvas', focus_id: id, focus_path: name });
  } catch {
    // The place is a hint for the assistant.
  }
}

/**
 * Uploads a file to the cloud's file store, with the path it was read from on
 * this machine when it came from disk; the answer's id is the upload id.
 */
export async function uploadBoardFile(file: File, localPath?: string): Promise<string> {
  const form = new FormData();
  form.append('file', file, file.name);
  if (localPath !== undefined) form.append('local_path', localPath);
  const answer = (await apiUpload('/files/upload', form)) as { id?: unknown } | null;
  if (typeof answer?.id !== 'string' || answer.id === '') throw new Error('The upload answered no id.');
  return answer.id;
}

/** The cloud's address of an uploaded file's content; empty when it has none yet. */
export const contentUrlOf = async (uploadId: string): Promise<string> => (await api.files.getContentUrl(uploadId)).url;

/** The content address of a media node's upload, asked once when the node is shown (signed addresses expire). */
export const useMediaAddress = (fileRef: string | undefined, wanted: boolean) =>
  useQuery({
    queryKey: ['files', 'content', fileRef ?? ''] as const,
    queryFn: () => contentUrlOf(fileRef ?? ''),
    enabled: wanted && fileRef !== undefined && fileRef !== '',
    staleTime: Infinity,
    retry: false,
  });

/** Opens an item: a knowledge entry in its view, a local file with its application, else a checked web address. */
export async function openItem(item: FileItem): Promise<void> {
  if (item.knowledge_entry_id) {
    window.dispatchEvent(new CustomEvent('olvy-navigate', { detail: { nav: `knowledge:${item.knowledge_entry_id}` } }));
  } else if (item.file_path) {
    await openFileNatively(item.file_path);
  } else if (item.url) {
    await openExternalUrl(item.url);
  }
}
