// The attachment list of one composer: attaching (the desktop shell's dialog,
// or the browser's file input), dropping, removing, and handing the uploaded
// files to the message that is sent.
import { useCallback, useMemo, useRef, useState, type ChangeEvent, type DragEvent } from 'react';
import { systemClock } from '../../../lib/clock';
import { isDesktopShell, readFile } from '../../../lib/native';
import { pageStorage, SESSION_TOKEN_KEY } from '../../../lib/page/page-storage';
import { useSwarmStore } from '../../../stores/swarm-store';
import { pickAttachmentPaths } from '../api/pick-files';
import { uploadAttachment } from '../api/upload-attachment';
import {
  attachBrowserFiles,
  attachDialogFiles,
  type AttachmentEntry,
  type AttachScope,
  type EntryList,
  type UploadServices,
} from './upload-flows';
import { logUploadFailure } from './upload-failures';

/** What the browser's file input accepts. */
export const BROWSER_ACCEPT =
  '.pdf,.doc,.docx,.txt,.md,.csv,.xlsx,.json,.yaml,.yml,.xml,.png,.jpg,.jpeg,.gif,.webp,.svg,' +
  '.py,.js,.ts,.jsx,.tsx,.html,.css,.sql,.sh';

export interface AttachServices extends UploadServices {
  /** Inside the desktop shell the native dialog picks files; else the browser's input. */
  readonly desktop: boolean;
  pickPaths(): Promise<string[]>;
}

export const defaultAttachServices: AttachServices = {
  get desktop() {
    return isDesktopShell();
  },
  now: () => systemClock.now(),
  hasSession: () => (pageStorage.get(SESSION_TOKEN_KEY) ?? '') !== '',
  // The host's gated read: the workspace and the granted folders only.
  readFile,
  upload: uploadAttachment,
  invalidateGraph: () => useSwarmStore.getState().invalidateKnowledgeGraph(),
  logFailure: logUploadFailure,
  console,
  pickPaths: pickAttachmentPaths,
};

/** A file uploaded and ready to go with a message. */
export interface ReadyAttachment {
  readonly id: string;
  readonly name: string;
  readonly size: number;
}

export interface DropZoneProps {
  onDragEnter(event: DragEvent): void;
  onDragOver(event: DragEvent): void;
  onDragLeave(event: DragEvent): void;
  onDrop(event: DragEvent): void;
}

export interface Attachments {
  readonly entries: readonly AttachmentEntry[];
  /** The uploaded files; failed and uploading ones are never among them. */
  readonly ready: readonly ReadyAttachment[];
  /** True while any file is still uploading. */
  readonly uploading: boolean;
  /** True while files are dragged over the view. */
  readonly dragging: boolean;
  /** Opens the desktop shell's dialog; in a browser calls `openInput`, which opens the file input. */
  attach(openInput: () => void): void;
  remove(id: string): void;
  /** Takes the uploaded files out of the list, for the message being sent. */
  takeReady(): ReadyAttachment[];
  onInputChange(event: ChangeEvent<HTMLInputElement>): void;
  readonly dropZone: DropZoneProps;
}

const isReady = (entry: AttachmentEntry) => !entry.uploading && !entry.error;
const readyOf = (entries: readonly AttachmentEntry[]): ReadyAttachment[] =>
  entries.filter(isReady).map(({ id, name, size }) => ({ id, name, size }));

const hasFiles = (event: DragEvent) => Array.from(event.dataTransfer?.types ?? []).includes('Files');

export function useAttachments(scope: AttachScope, services: AttachServices = defaultAttachServices): Attachments {
  const [entries, setEntries] = useState<readonly AttachmentEntry[]>([]);
  const [dragging, setDragging] = useState(false);
  const current = useRef<readonly AttachmentEntry[]>([]);
  // Enter and leave come in pairs for every child the drag crosses.
  const dragDepth = useRef(0);

  const commit = useCallback((next: readonly AttachmentEntry[]) => {
    current.current = next;
    setEntries(next);
  }, []);

  const list = useMemo<EntryList>(
    () => ({
      add(entry) {
        let id = entry.id;
        for (let n = 2; current.current.some((each) => each.id === id); n++) id = `${entry.id}-${n}`;
        commit([...current.current, { ...entry, id }]);
        return id;
      },
      settle(id, entry) {
        if (!current.current.some((each) => each.id === id)) return;
        commit(current.current.map((each) => (each.id === id ? entry : each)));
      },
    }),
    [commit],
  );

  const attach = useCallback(
    (openInput: () => void) => {
      if (!services.desktop) {
        openInput();
        return;
      }
      void services.pickPaths().then(
        (paths) => attachDialogFiles(scope, paths, services, list),
        (error: unknown) => services.console.error(`[${scope}] File dialog error:`, error),
      );
    },
    [scope, services, list],
  );

  const onInputChange = useCallback(
    (event: ChangeEvent<HTMLInputElement>) => {
      const files = Array.from(event.target.files ?? []);
      // Cleared, so picking the same file again is a change again.
      event.target.value = '';
      void attachBrowserFiles(scope, files, 'browser-input', services, list);
    },
    [scope, services, list],
  );

  const dropZone = useMemo<DropZoneProps>(
    () => ({
      onDragEnter(event) {
        if (!hasFiles(event)) return;
        event.preventDefault();
        dragDepth.current += 1;
        setDragging(true);
      },
      onDragOver(event) {
        if (!hasFiles(event)) return;
        event.preventDefault();
        setDragging(true);
      },
      onDragLeave() {
        dragDepth.current = Math.max(0, dragDepth.current - 1);
        if (dragDepth.current === 0) setDragging(false);
      },
      onDrop(event) {
        dragDepth.current = 0;
        setDragging(false);
        const files = Array.from(event.dataTransfer?.files ?? []);
        if (files.length === 0) return;
        event.preventDefault();
        void attachBrowserFiles(scope, files, 'drag-drop', services, list);
      },
    }),
    [scope, services, list],
  );

  const remove = useCallback(
    (id: string) => commit(current.current.filter((each) => each.id !== id || each.uploading)),
    [commit],
  );

  const takeReady = useCallback(() => {
    const ready = readyOf(current.current);
    commit(current.current.filter((each) => !isReady(each)));
    return ready;
  }, [commit]);

  const ready = useMemo(() => readyOf(entries), [entries]);

  return {
    entries,
    ready,
    uploading: entries.some((each) => each.uploading),
    dragging,
    attach,
    remove,
    takeReady,
    onInputChange,
    dropZone,
  };
}
