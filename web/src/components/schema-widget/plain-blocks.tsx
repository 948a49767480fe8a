// Blocks without a binding: badges, the note and the calendar.
import { useState } from 'react';
import { tokens } from '../../lib/kit';
import { paletteOf } from '../../lib/schema-widget/schema';
import { textOf, useSchemaPieces, type BlockProps } from './block-kit';

export function BadgeBlock({ block, palette }: BlockProps) {
  const items = Array.isArray(block.items)
    ? block.items.filter((item): item is Record<string, unknown> => typeof item === 'object' && item !== null)
    : [];
  return (
    <div data-block="badge" className="flex flex-wrap gap-1.5">
      {items.map((item, i) => {
        const colours = paletteOf(textOf(item.color) ?? palette);
        return (
          <span
            key={i}
            className="rounded-full px-2 py-0.5 text-[10px]"
            style={{ background: colours.background, color: colours.text }}
          >
            {String(item.label ?? '')}
            {item.value !== undefined && item.value !== null && <strong className="ml-1">{String(item.value)}</strong>}
          </span>
        );
      })}
    </div>
  );
}

const noteText = (block: BlockProps['block']) =>
  typeof block.text === 'string' ? block.text : typeof block.content === 'string' ? block.content : '';

export function NoteBlock({ block, onChange }: BlockProps) {
  const stored = noteText(block);
  const [draft, setDraft] = useState(stored);
  const [seen, setSeen] = useState(stored);
  // The note follows its stored text when that changes from outside.
  if (stored !== seen) {
    setSeen(stored);
    setDraft(stored);
  }
  return (
    <textarea
      data-block="note"
      aria-label="Note"
      className="min-h-[72px] w-full resize-y rounded-md bg-transparent p-2 text-[12px] outline-none"
      style={{ color: tokens.body, border: `1px solid ${tokens.border}` }}
      value={draft}
      placeholder={textOf(block.placeholder) ?? 'Type your notes here...'}
      onChange={(event) => setDraft(event.target.value)}
      onBlur={() => {
        if (draft !== stored) onChange?.({ ...block, text: draft, content: draft });
      }}
    />
  );
}

export function CalendarBlock({ block }: BlockProps) {
  const { Calendar } = useSchemaPieces();
  if (!Calendar) {
    return (
      <p data-block="calendar" className="text-[11px]" style={{ color: tokens.muted }}>
        Calendar
      </p>
    );
  }
  return <Calendar config={block} size="compact" />;
}
