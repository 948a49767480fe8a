// The document list: the newest knowledge documents with the files the user
// uploaded or picked, each opened by a press and removed by its own button.
import { use, useEffect, useState } from 'react';
import {
  File as FileIcon,
  FileCode,
  FileImage,
  FileMusic,
  FileSpreadsheet,
  FileText,
  FileVideo,
  Plus,
  Presentation,
  Upload,
  X,
} from 'lucide-react';
import { fileKind, type FileKind } from '../../lib/activity/file-kinds';
import { tokens } from '../../lib/kit';
import {
  canUpload,
  listed,
  loadDocuments,
  openItem,
  pickedItem,
  putFirst,
  readStored,
  storageKey,
  uploadFiles,
  writeStored,
  type DocumentItem,
} from '../../lib/schema-widget/document-list';
import {
  EmptyLines,
  FailureLine,
  Placeholders,
  SchemaHostContext,
  useSchemaPieces,
  type BlockProps,
} from './block-kit';

const ICONS: Readonly<Record<FileKind, typeof FileIcon>> = {
  document: FileText,
  presentation: Presentation,
  code: FileCode,
  spreadsheet: FileSpreadsheet,
  image: FileImage,
  video: FileVideo,
  audio: FileMusic,
  file: FileIcon,
};

interface ListState {
  readonly items: DocumentItem[];
  readonly dismissed: string[];
  /** The documents request failed and nothing was stored. */
  readonly failed: boolean;
}

export function KnowledgeListBlock(_props: BlockProps) {
  const { clock } = useSchemaPieces();
  const { ContentPicker } = use(SchemaHostContext);
  const [key] = useState(storageKey);
  const [list, setList] = useState<ListState | null>(null);
  const [picking, setPicking] = useState(false);

  useEffect(() => {
    let live = true;
    const stored = readStored(key);
    loadDocuments().then(
      (documents) => {
        if (live) setList({ ...stored, items: listed(stored.items, documents, stored.dismissed), failed: false });
      },
      () => {
        if (live)
          setList({ ...stored, items: listed(stored.items, [], stored.dismissed), failed: stored.items.length === 0 });
      },
    );
    return () => {
      live = false;
    };
  }, [key]);

  useEffect(() => {
    if (list !== null) writeStored(key, list.items, list.dismissed);
  }, [key, list]);

  if (list === null) return <Placeholders rows={4} />;

  const add = (item: DocumentItem) =>
    setList((current) =>
      current === null
        ? current
        : {
            ...current,
            items: putFirst(current.items, item),
            dismissed: current.dismissed.filter((id) => id !== item.id),
          },
    );
  const addUploaded = (item: DocumentItem) =>
    setList((current) =>
      current === null || current.items.some((other) => other.id === item.id)
        ? current
        : { ...current, items: [item, ...current.items] },
    );
  const remove = (id: string) =>
    setList((current) =>
      current === null
        ? current
        : {
            ...current,
            items: current.items.filter((item) => item.id !== id),
            dismissed: current.dismissed.includes(id) ? current.dismissed : [...current.dismissed, id],
          },
    );

  const actionStyle = { color: tokens.secondary, border: `1px solid ${tokens.border}` };
  return (
    <div data-block="knowledge_list" className="flex flex-col gap-2">
      {list.items.length === 0 ? (
        list.failed ? (
          <FailureLine>Couldn't load documents</FailureLine>
        ) : (
          <EmptyLines title="No items yet" line="Upload or insert content below" />
        )
      ) : (
        <ul className="flex flex-col gap-0.5">
          {list.items.map((item) => {
            const Icon = item.source === 'knowledge' ? FileText : ICONS[fileKind(item.title)];
            return (
              <li
                key={item.id}
                data-item={item.id}
                className="group flex items-center gap-1.5 rounded hover:bg-white/5"
              >
                <button
                  type="button"
                  className="flex min-w-0 flex-1 items-center gap-2 px-1.5 py-1 text-left text-[12px]"
                  style={{ color: tokens.body }}
                  onClick={() => openItem(item)}
                >
                  <Icon size={13} aria-hidden style={{ color: tokens.muted }} />
                  <span className="truncate">{item.title}</span>
                </button>
                <button
                  type="button"
                  aria-label={`Remove ${item.title}`}
                  className="px-1.5 opacity-60 hover:opacity-100"
                  style={{ color: tokens.muted }}
                  onClick={() => remove(item.id)}
                >
                  <X size={12} aria-hidden />
                </button>
              </li>
            );
          })}
        </ul>
      )}
      <div className="flex gap-1.5">
        <button
          type="button"
          className="flex items-center gap-1 rounded px-2 py-1 text-[11px]"
          style={actionStyle}
          onClick={() => {
            if (canUpload()) void uploadFiles(addUploaded);
          }}
        >
          <Upload size={11} aria-hidden />
          Upload
        </button>
        <button
          type="button"
          className="flex items-center gap-1 rounded px-2 py-1 text-[11px]"
          style={actionStyle}
          onClick={() => setPicking(true)}
        >
          <Plus size={11} aria-hidden />
          Insert
        </button>
      </div>
      {ContentPicker && (
        <ContentPicker
          open={picking}
          onClose={() => setPicking(false)}
          onSelect={(picked) => {
            add(pickedItem(picked, clock));
            setPicking(false);
          }}
        />
      )}
    </div>
  );
}
