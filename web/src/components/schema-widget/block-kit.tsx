// What every block shares: its props, the frame's injected pieces, and the
// placeholder, empty and failure lines.
import { createContext, use, type ComponentType, type ReactNode } from 'react';
import { systemClock, type Clock } from '../../lib/clock';
import { tokens } from '../../lib/kit';
import type { Block } from '../../lib/schema-widget/schema';

export interface BlockProps {
  readonly block: Block;
  /** The frame's palette name, the fallback of a block without its own colour. */
  readonly palette: string;
  /** A block that edits itself reports its new form here. */
  readonly onChange?: (block: Block) => void;
}

export type BlockComponent = ComponentType<BlockProps>;

/** The calendar widget, given the block as its config. */
export type CalendarPiece = ComponentType<{ readonly config: Block; readonly size: 'compact' }>;

export interface SchemaPieces {
  readonly Calendar?: CalendarPiece;
  readonly clock: Clock;
  /** A number in [0, 1), for the placeholder bars. */
  readonly random: () => number;
}

/** What the content picker answers: a knowledge entry or an uploaded file, by its fields. */
export type PickedContent = Readonly<Record<string, unknown>>;

/** The content picker dialog, shown while `open`. */
export type ContentPickerPiece = ComponentType<{
  readonly open: boolean;
  readonly onClose: () => void;
  readonly onSelect: (picked: PickedContent) => void;
}>;

/** Pieces the page around the widgets gives every block under it. */
export interface SchemaHostPieces {
  readonly ContentPicker?: ContentPickerPiece;
}

export const SchemaHostContext = createContext<SchemaHostPieces>({});

export const SchemaPiecesContext = createContext<SchemaPieces>({ clock: systemClock, random: Math.random });

export const useSchemaPieces = () => use(SchemaPiecesContext);

export function Placeholders({ rows, height = 14 }: { readonly rows: number; readonly height?: number }) {
  return (
    <div data-placeholder className="flex flex-col gap-1.5" aria-hidden>
      {Array.from({ length: rows }, (_, i) => (
        <div key={i} className="animate-pulse rounded" style={{ height, background: tokens.surface }} />
      ))}
    </div>
  );
}

export function FailureLine({ children }: { readonly children: ReactNode }) {
  return (
    <p role="alert" className="text-[11px]" style={{ color: tokens.red }}>
      {children}
    </p>
  );
}

export function EmptyLines({ title, line }: { readonly title: string; readonly line?: string }) {
  return (
    <div className="py-2 text-center">
      <p className="text-[12px]" style={{ color: tokens.secondary }}>
        {title}
      </p>
      {line !== undefined && (
        <p className="mt-0.5 text-[11px]" style={{ color: tokens.muted }}>
          {line}
        </p>
      )}
    </div>
  );
}

/** A block's small heading. */
export function BlockLabel({ children }: { readonly children: ReactNode }) {
  return (
    <p className="text-[10px] tracking-[0.08em] uppercase" style={{ color: tokens.secondary }}>
      {children}
    </p>
  );
}

export const textOf = (value: unknown): string | undefined =>
  typeof value === 'string' && value !== '' ? value : undefined;

export const positiveNumber = (value: unknown, fallback: number): number =>
  typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : fallback;
