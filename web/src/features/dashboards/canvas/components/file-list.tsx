// A file node's list: its rows (pressed to open, dragged to reorder, removed),
// files dropped on it at the place the bar marks, and its "Upload" and
// "Insert" buttons.
import { use, useRef, useState, type DragEvent, type MouseEvent as ReactMouseEvent, type ReactNode } from 'react';
import { File as FileIcon, FileText, Link2, Plus, Upload, X } from 'lucide-react';
import { SchemaHostContext } from '../../../../components/schema-widget/block-kit';
import { fileColour } from '../../../../lib/activity/file-kinds';
import { palette } from '../../../../lib/kit';
import { openItem } from '../api/canvas';
import { indexAt, type FileActions } from '../hooks/node-files';
import type { CanvasNode, FileItem } from '../hooks/model';

/** A press becomes a reorder drag past this distance (horizontal plus vertical), in pixels. */
const REORDER_THRESHOLD = 6;

const hasFiles = (event: DragEvent) => event.dataTransfer.types.includes('Files');

/** Where dropped files or a dragged row would go, and the handlers that make the whole node a drop target. */
export function useFileDropTarget(node: CanvasNode, actions: FileActions) {
  const list = useRef<HTMLUListElement>(null);
  // The insertion index while something is dragged over the list; null otherwise.
  const [bar, setBar] = useState<number | null>(null);

  const indexUnder = (pointerY: number) =>
    indexAt(
      [...(list.current?.querySelectorAll('[data-item-row]') ?? [])].map((row) => row.getBoundingClientRect()),
      pointerY,
    );

  const handlers =
    node.type !== 'file'
      ? {}
      : {
          onDragOver: (event: DragEvent) => {
            if (!hasFiles(event)) return;
            event.preventDefault();
            setBar(indexUnder(event.clientY));
          },
          onDragLeave: (event: DragEvent) => {
            if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setBar(null);
          },
          onDrop: (event: DragEvent) => {
            const files = [...event.dataTransfer.files];
            setBar(null);
            if (files.length === 0) return;
            // The node takes the files; the board around it must not place them again.
            event.preventDefault();
            event.stopPropagation();
            actions.drop(node.id, files, indexUnder(event.clientY));
          },
        };
  return { list, bar, setBar, indexUnder, handlers };
}

export type FileDropTarget = ReturnType<typeof useFileDropTarget>;

export function FileList({
  node,
  actions,
  target: { list, bar, setBar, indexUnder },
}: {
  readonly node: CanvasNode;
  readonly actions: FileActions;
  readonly target: FileDropTarget;
}) {
  const items = node.items ?? [];
  const [picking, setPicking] = useState(false);
  const reordered = useRef(false);
  const { ContentPicker } = use(SchemaHostContext);

  const startReorder = (event: ReactMouseEvent, from: number) => {
    reordered.current = false;
    if (event.button !== 0) return;
    const start = { x: event.clientX, y: event.clientY };
    let dragging = false;
    let to = from;
    const selection = document.body.style.userSelect;
    const move = (moved: MouseEvent) => {
      if (!dragging && Math.abs(moved.clientX - start.x) + Math.abs(moved.clientY - start.y) <= REORDER_THRESHOLD) {
        return;
      }
      if (!dragging) document.body.style.userSelect = 'none';
      dragging = true;
      to = indexUnder(moved.clientY);
      setBar(to);
    };
    const up = () => {
      window.removeEventListener('mousemove', move);
      window.removeEventListener('mouseup', up);
      if (!dragging) return;
      document.body.style.userSelect = selection;
      setBar(null);
      reordered.current = true;
      actions.move(node.id, from, to);
    };
    window.addEventListener('mousemove', move);
    window.addEventListener('mouseup', up);
  };

  const press = (item: FileItem) => {
    // The click that ends a reorder drag opens nothing.
    if (reordered.current) {
      reordered.current = false;
      return;
    }
    void openItem(item).catch((error: unknown) => console.error('[canvas] Could not open the item:', error));
  };

  return (
    <div data-file-list className="flex h-full flex-col gap-1 p-2">
      {node.title && (
        <p className="truncate text-[12px] font-medium" style={{ color: palette.heading }}>
          {node.title}
        </p>
      )}
      <ul ref={list} data-scroll-list className="relative min-h-0 flex-1 overflow-y-auto">
        {items.length === 0 && bar !== null && (
          <li
            className="flex h-[33px] items-center justify-center rounded text-[12px]"
            style={{ color: palette.muted, border: `1px dashed ${palette.border2}` }}
          >
            Drop file here
          </li>
        )}
        {items.map((item, index) => (
          <ItemRow
            key={item.id}
            item={item}
            barAbove={bar === index}
            onPress={() => press(item)}
            onDragStart={(event) => startReorder(event, index)}
            onRemove={() => actions.remove(node.id, item.id)}
          />
        ))}
        {bar !== null && bar === items.length && <Bar />}
      </ul>
      <div className="flex shrink-0 gap-1.5 pt-1">
        <ListButton label="Upload" onClick={() => actions.upload(node.id)} icon={<Upload size={11} aria-hidden />} />
        {ContentPicker && (
          <ListButton label="Insert" onClick={() => setPicking(true)} icon={<Plus size={11} aria-hidden />} />
        )}
      </div>
      {ContentPicker && (
        <ContentPicker
          open={picking}
          onClose={() => setPicking(false)}
          onSelect={(picked) => {
            actions.insert(node.id, picked);
            setPicking(false);
          }}
        />
      )}
    </div>
  );
}

function Bar() {
  return (
    <li aria-hidden data-drop-bar className="relative h-0">
      <div className="absolute inset-x-1 -top-px h-0.5 rounded" style={{ background: palette.accent }} />
    </li>
  );
}

function ListButton({
  label,
  icon,
  onClick,
}: {
  readonly label: string;
  readonly icon: ReactNode;
  readonly onClick: () => void;
}) {
  return (
    <button
      type="button"
      className="flex cursor-pointer items-center gap-1 rounded px-2 py-1 text-[11px] hover:bg-white/5"
      style={{ color: palette.muted, border: `1px solid ${palette.border2}` }}
      onClick={onClick}
    >
      {icon}
      {label}
    </button>
  );
}

function ItemRow({
  item,
  barAbove,
  onPress,
  onDragStart,
  onRemove,
}: {
  readonly item: FileItem;
  readonly barAbove: boolean;
  readonly onPress: () => void;
  readonly onDragStart: (event: ReactMouseEvent) => void;
  readonly onRemove: () => void;
}) {
  const Icon = item.source === 'knowledge' ? FileText : item.source === 'integration' ? Link2 : FileIcon;
  return (
    <>
      {barAbove && <Bar />}
      <li
        data-item-row
        className="group/item flex h-[33px] items-center gap-2 px-1 text-[12px]"
        style={{ color: palette.body }}
      >
        <button
          type="button"
          data-item={item.id}
          className="flex min-w-0 flex-1 cursor-pointer items-center gap-2 text-left"
          onMouseDown={onDragStart}
          onClick={onPress}
        >
          <Icon size={13} aria-hidden style={{ color: fileColour(item.name) }} />
          <span className="truncate">{item.name}</span>
        </button>
        <button
          type="button"
          title="Remove"
          aria-label="Remove"
          className="cursor-pointer rounded p-0.5 opacity-60 hover:opacity-100"
          onClick={onRemove}
        >
          <X size={12} aria-hidden />
        </button>
      </li>
    </>
  );
}
