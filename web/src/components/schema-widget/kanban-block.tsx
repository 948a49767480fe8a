// The kanban board over a binding's records: a column per group value, cards
// moved between columns by dragging, columns reordered by dragging their
// headers and renamed by double-clicking them; a card pressed without moving
// opens its details. Moves and renames write the records back; the board is
// not reloaded after its own writes, so its overrides keep what was moved.
import { useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { createPortal } from 'react-dom';
import { tokens } from '../../lib/kit';
import { useDataBinding } from '../../lib/schema-widget/data-binding';
import {
  CARD_SAVE_FAILED,
  columnOf,
  dropIndexAt,
  firstOrder,
  MOVE_FAILED,
  presentNames,
  RENAME_FAILED,
  renamedTo,
  renameInOrder,
  renamePartlyFailed,
  reorderColumns,
  shownColumns,
} from '../../lib/schema-widget/kanban';
import type { Anchor } from '../../lib/schema-widget/record-details';
import { kanbanNoticeId, pushFailure, writeRecord, type RecordChanges } from '../../lib/schema-widget/record-writes';
import type { DataRecord } from '../../lib/schema-widget/schema';
import { EmptyLines, FailureLine, Placeholders, textOf, useSchemaPieces, type BlockProps } from './block-kit';
import { RecordPopover } from './record-popover';

/** Pointer travel past which a press becomes a drag. */
const DRAG_THRESHOLD = 5;

interface CardDrag {
  readonly record: DataRecord;
  readonly origin: string;
  readonly startX: number;
  readonly startY: number;
  readonly x: number;
  readonly y: number;
  readonly moved: boolean;
  readonly target: string | null;
}

interface ColumnDrag {
  readonly name: string;
  readonly startX: number;
  readonly x: number;
  readonly origin: number;
  readonly moved: boolean;
  readonly drop: number | null;
  /** Where the board's left edge was when the drag began. */
  readonly boardLeft: number;
}

const textList = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((item) => item !== undefined && item !== null).map(String) : [];

/** Follows the pointer until it is released; the listeners live only while the drag does. */
function followPointer(onMove: (event: PointerEvent) => void, onUp: (event: PointerEvent) => void) {
  const body = document.body.style;
  const selection = body.userSelect;
  body.userSelect = 'none';
  window.getSelection()?.removeAllRanges();
  const up = (event: PointerEvent) => {
    window.removeEventListener('pointermove', onMove);
    window.removeEventListener('pointerup', up);
    window.removeEventListener('pointercancel', up);
    body.userSelect = selection;
    onUp(event);
  };
  window.addEventListener('pointermove', onMove);
  window.addEventListener('pointerup', up);
  window.addEventListener('pointercancel', up);
}

const withOverride = (overrides: ReadonlyMap<string, string>, id: string, column: string | undefined) => {
  const next = new Map(overrides);
  if (column === undefined) next.delete(id);
  else next.set(id, column);
  return next;
};

export function KanbanBlock({ block }: BlockProps) {
  const { clock, random } = useSchemaPieces();
  const { records, loading, error } = useDataBinding(block.dataBinding, clock);
  const groupField = textOf(block.groupField) ?? '';
  const configured = textList(block.columns);
  const [order, setOrder] = useState<string[] | null>(null);
  const [overrides, setOverrides] = useState<ReadonlyMap<string, string>>(new Map());
  const [cardDrag, setCardDrag] = useState<CardDrag | null>(null);
  const [columnDrag, setColumnDrag] = useState<ColumnDrag | null>(null);
  const [renaming, setRenaming] = useState<string | null>(null);
  const [detail, setDetail] = useState<{ record: DataRecord; anchor: Anchor } | null>(null);
  const board = useRef<HTMLDivElement>(null);
  const columnElements = useRef(new Map<string, HTMLElement>());

  // Set once, when records first arrive, so a column that empties later stays.
  if (order === null && records.length > 0) setOrder(firstOrder(records, groupField, configured));

  if (loading) {
    return (
      <div className="flex gap-2">
        {[0, 1, 2].map((i) => (
          <div key={i} className="min-w-0 flex-1">
            <Placeholders rows={3} height={36} />
          </div>
        ))}
      </div>
    );
  }
  if (error) return <FailureLine>Kanban error</FailureLine>;

  const shown = shownColumns(order, presentNames(records, groupField, overrides, configured));
  if (records.length === 0 && shown.length === 0) return <EmptyLines title="Empty board" line="Ask Olvy to populate" />;

  const notify = (summary: string) => pushFailure(kanbanNoticeId(clock, random), summary, clock);

  const columnAt = (x: number, y: number): string | null => {
    for (const [name, element] of columnElements.current) {
      const rect = element.getBoundingClientRect();
      if (x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom) return name;
    }
    return null;
  };

  const moveCard = async (record: DataRecord, target: string) => {
    const before = overrides.get(record.id);
    setOverrides((current) => withOverride(current, record.id, target));
    try {
      await writeRecord(record.id, { [groupField]: target });
    } catch (failure) {
      console.error('[kanban] Card move failed:', failure);
      setOverrides((current) => withOverride(current, record.id, before));
      notify(MOVE_FAILED);
    }
  };

  const startCardDrag = (event: ReactPointerEvent<HTMLElement>, record: DataRecord, origin: string) => {
    if (event.button !== 0) return;
    // No text selection starts under a card being dragged.
    event.preventDefault();
    const card = event.currentTarget;
    let drag: CardDrag = {
      record,
      origin,
      startX: event.clientX,
      startY: event.clientY,
      x: event.clientX,
      y: event.clientY,
      moved: false,
      target: origin,
    };
    setCardDrag(drag);
    followPointer(
      (move) => {
        const moved =
          drag.moved ||
          Math.abs(move.clientX - drag.startX) > DRAG_THRESHOLD ||
          Math.abs(move.clientY - drag.startY) > DRAG_THRESHOLD;
        drag = { ...drag, x: move.clientX, y: move.clientY, moved, target: columnAt(move.clientX, move.clientY) };
        setCardDrag(drag);
      },
      () => {
        setCardDrag(null);
        if (!drag.moved) {
          const rect = card.getBoundingClientRect();
          setDetail({ record, anchor: { left: rect.left, bottom: rect.bottom } });
        } else if (drag.target !== null && drag.target !== drag.origin) {
          void moveCard(record, drag.target);
        }
      },
    );
  };

  const startColumnDrag = (event: ReactPointerEvent<HTMLElement>, name: string, index: number) => {
    if (event.button !== 0 || renaming === name) return;
    const base = order ?? shown;
    let drag: ColumnDrag = {
      name,
      startX: event.clientX,
      x: event.clientX,
      origin: index,
      moved: false,
      drop: null,
      boardLeft: board.current?.getBoundingClientRect().left ?? 0,
    };
    setColumnDrag(drag);
    followPointer(
      (move) => {
        const spans = shown.map((column) => {
          const rect = columnElements.current.get(column)?.getBoundingClientRect();
          return { left: rect?.left ?? 0, right: rect?.right ?? 0 };
        });
        const moved = drag.moved || Math.abs(move.clientX - drag.startX) > DRAG_THRESHOLD;
        drag = { ...drag, x: move.clientX, moved, drop: dropIndexAt(move.clientX, spans) ?? drag.drop };
        setColumnDrag(drag);
      },
      () => {
        setColumnDrag(null);
        if (drag.moved && drag.drop !== null) setOrder(reorderColumns(base, drag.name, drag.drop));
      },
    );
  };

  const rename = async (from: string, typed: string) => {
    setRenaming(null);
    const to = renamedTo(from, typed);
    if (to === null) return;
    const base = order ?? shown;
    setOrder(renameInOrder(base, from, to));
    // Every card now in the column, a card moved here too: it would otherwise stay behind under the old name.
    const cards = records.filter((record) => columnOf(record, groupField, overrides) === from);
    const before = new Map(cards.map((record) => [record.id, overrides.get(record.id)]));
    setOverrides((current) => {
      const next = new Map(current);
      for (const record of cards) next.set(record.id, to);
      return next;
    });
    const outcomes = await Promise.allSettled(cards.map((record) => writeRecord(record.id, { [groupField]: to })));
    const failed = cards.filter((_, i) => outcomes[i]?.status === 'rejected');
    if (failed.length === 0) return;
    console.error('[kanban] Column rename failed for', failed.length, 'records');
    setOverrides((current) => {
      let next: ReadonlyMap<string, string> = current;
      for (const record of failed) next = withOverride(next, record.id, before.get(record.id));
      return next;
    });
    if (failed.length === cards.length) {
      setOrder(base);
      notify(RENAME_FAILED);
    } else {
      notify(renamePartlyFailed(failed.length));
    }
  };

  const saveCard = async (recordId: string, changes: RecordChanges) => {
    try {
      await writeRecord(recordId, changes);
      return true;
    } catch (failure) {
      console.error('[kanban] Record save failed:', failure);
      notify(CARD_SAVE_FAILED);
      return false;
    }
  };

  const title = (record: DataRecord) => {
    const value = record.data[textOf(block.titleField) ?? ''];
    return value === undefined || value === null || value === '' ? undefined : String(value);
  };
  const subtitleOf = (record: DataRecord) => {
    const value = record.data[textOf(block.subtitleField) ?? ''];
    return value === undefined || value === null || value === '' ? undefined : String(value);
  };
  const dragging = cardDrag?.moved ? cardDrag : null;
  const columnDragging = columnDrag?.moved ? columnDrag : null;
  const showsBar = (index: number) =>
    columnDragging !== null &&
    columnDragging.drop === index &&
    index !== columnDragging.origin &&
    index !== columnDragging.origin + 1;

  return (
    <div ref={board} data-block="kanban" className="relative flex gap-2 overflow-x-auto pb-1">
      {shown.map((name, index) => {
        const cards = records.filter((record) => columnOf(record, groupField, overrides) === name);
        return (
          <div key={name} className="flex shrink-0">
            {showsBar(index) && <DropBar />}
            <section
              ref={(element) => {
                if (element) columnElements.current.set(name, element);
                else columnElements.current.delete(name);
              }}
              data-column={name}
              className="flex w-[180px] flex-col gap-1.5 rounded-lg p-2"
              style={{
                background: tokens.surface,
                border: `1px solid ${dragging?.target === name && name !== dragging.origin ? tokens.warm : tokens.border}`,
                opacity: columnDragging?.name === name ? 0.5 : 1,
              }}
            >
              <header
                className="flex cursor-grab items-center gap-1.5"
                onPointerDown={(event) => startColumnDrag(event, name, index)}
              >
                {renaming === name ? (
                  <RenameInput
                    name={name}
                    onDone={(typed) => void rename(name, typed)}
                    onCancel={() => setRenaming(null)}
                  />
                ) : (
                  <h4
                    className="min-w-0 flex-1 truncate text-[11px] font-medium"
                    style={{ color: tokens.heading }}
                    onDoubleClick={() => setRenaming(name)}
                  >
                    {name}
                  </h4>
                )}
                <span data-count className="text-[10px] tabular-nums" style={{ color: tokens.muted }}>
                  {cards.length}
                </span>
              </header>
              {cards.length === 0 ? (
                <p className="py-3 text-center text-[10px]" style={{ color: tokens.muted }}>
                  {dragging && dragging.target === name && dragging.origin !== name ? 'Drop here' : 'Empty'}
                </p>
              ) : (
                cards.map((record) => {
                  const subtitle = subtitleOf(record);
                  return (
                    <div
                      key={record.id}
                      data-card-id={record.id}
                      className="cursor-grab rounded-md px-2 py-1.5 text-[11px]"
                      style={{
                        background: 'rgba(255,255,255,0.04)',
                        border: `1px solid ${tokens.border}`,
                        opacity: cardDrag?.record.id === record.id ? 0.4 : 1,
                        touchAction: 'none',
                      }}
                      onPointerDown={(event) => startCardDrag(event, record, name)}
                    >
                      <p className="truncate" style={{ color: tokens.heading }}>
                        {title(record) ?? 'Untitled'}
                      </p>
                      {subtitle !== undefined && (
                        <p className="truncate text-[10px]" style={{ color: tokens.muted }}>
                          {subtitle}
                        </p>
                      )}
                    </div>
                  );
                })
              )}
            </section>
            {index === shown.length - 1 && showsBar(shown.length) && <DropBar />}
          </div>
        );
      })}
      {/* On the page itself: the frame's backdrop filter would otherwise hold a fixed element inside it. */}
      {dragging &&
        createPortal(
          <div
            data-drag-ghost
            className="pointer-events-none fixed z-50 rounded-md px-2 py-1.5 text-[11px] shadow-lg"
            style={{
              left: dragging.x - 60,
              top: dragging.y - 16,
              background: 'rgba(24,24,28,0.95)',
              border: `1px solid ${tokens.warm}`,
              color: tokens.heading,
            }}
          >
            {title(dragging.record) ?? 'Moving...'}
          </div>,
          document.body,
        )}
      {columnDragging && (
        <div
          data-column-ghost
          className="pointer-events-none absolute z-50 rounded-md px-2 py-1 text-[11px] font-medium shadow-lg"
          style={{
            left: columnDragging.x - columnDragging.boardLeft - 40,
            top: 8,
            background: 'rgba(24,24,28,0.95)',
            border: `1px solid ${tokens.warm}`,
            color: tokens.heading,
          }}
        >
          {columnDragging.name}
        </div>
      )}
      {detail && (
        <RecordPopover
          records={[detail.record]}
          titleField={textOf(block.titleField)}
          subtitleField={textOf(block.subtitleField)}
          anchor={detail.anchor}
          onSave={saveCard}
          onClose={() => setDetail(null)}
        />
      )}
    </div>
  );
}

function DropBar() {
  return (
    <div data-drop-bar className="mx-0.5 w-0.5 shrink-0 self-stretch rounded" style={{ background: tokens.warm }} />
  );
}

function RenameInput({
  name,
  onDone,
  onCancel,
}: {
  readonly name: string;
  readonly onDone: (typed: string) => void;
  readonly onCancel: () => void;
}) {
  const [text, setText] = useState(name);
  // Escape or Enter ends the rename before the blur that follows.
  const done = useRef(false);
  const finish = (commit: boolean) => {
    if (done.current) return;
    done.current = true;
    if (commit) onDone(text);
    else onCancel();
  };
  return (
    <input
      // Focused as it appears: the user asked for it by double-clicking the name.
      autoFocus
      aria-label="Column name"
      value={text}
      className="min-w-0 flex-1 rounded px-1 text-[11px] outline-none"
      style={{ background: 'rgba(0,0,0,0.3)', color: tokens.heading, border: `1px solid ${tokens.border}` }}
      onPointerDown={(event) => event.stopPropagation()}
      onChange={(event) => setText(event.target.value)}
      onKeyDown={(event) => {
        if (event.key === 'Enter') finish(true);
        else if (event.key === 'Escape') finish(false);
      }}
      onBlur={() => finish(true)}
    />
  );
}
