// The frame of a widget described by data: its background, border and glow,
// the layout of its blocks, and each block drawn by its type.
import { useMemo } from 'react';
import { systemClock, type Clock } from '../../lib/clock';
import { tokens } from '../../lib/kit';
import {
  blocksOf,
  FRAME_BORDER,
  FRAME_GLOW,
  frameBackground,
  gapPixels,
  layoutColumns,
  type Block,
  type Schema,
} from '../../lib/schema-widget/schema';
import { SchemaPiecesContext, type BlockComponent, type CalendarPiece } from './block-kit';
import { displayBlocks } from './display-blocks';

export interface SchemaWidgetProps {
  readonly schema: Schema;
  /** The schema with a block's change in it; the card stores it as its new config. */
  readonly onChange?: (schema: Schema) => void;
  readonly Calendar?: CalendarPiece;
  /** Block types beyond the display blocks. */
  readonly extraBlocks?: Readonly<Record<string, BlockComponent>>;
  readonly clock?: Clock;
  readonly random?: () => number;
}

export function SchemaWidget({
  schema,
  onChange,
  Calendar,
  extraBlocks,
  clock = systemClock,
  random = Math.random,
}: SchemaWidgetProps) {
  const pieces = useMemo(() => ({ Calendar, clock, random }), [Calendar, clock, random]);
  const listed = Array.isArray(schema.blocks) ? schema.blocks : [];
  const style = schema.style ?? {};
  const background = frameBackground(style.background);
  const palette = typeof style.palette === 'string' ? style.palette : 'warm';
  const table = extraBlocks ? { ...displayBlocks, ...extraBlocks } : displayBlocks;
  const change = (index: number, block: Block) => {
    const next = [...listed];
    next[index] = block;
    onChange?.({ ...schema, blocks: next });
  };
  return (
    <div
      data-schema-frame
      className="h-full w-full overflow-hidden rounded-xl p-3"
      style={{
        background: background.background,
        backdropFilter: background.backdropFilter,
        WebkitBackdropFilter: background.backdropFilter,
        border: FRAME_BORDER,
        boxShadow: FRAME_GLOW,
      }}
    >
      {blocksOf(schema).length === 0 ? (
        <p className="py-4 text-center text-[12px]" style={{ color: tokens.muted }}>
          No schema configured
        </p>
      ) : (
        <SchemaPiecesContext value={pieces}>
          <div
            data-schema-layout
            className="grid"
            style={{ gridTemplateColumns: layoutColumns(schema.layout), gap: gapPixels(schema.gap) }}
          >
            {listed.map((block, index) => {
              // Entries that are not blocks keep their place, so a change lands at its own index.
              if (typeof block !== 'object' || block === null) return null;
              const type = typeof block.type === 'string' ? block.type : String(block.type);
              const Drawn = Object.hasOwn(table, type) ? table[type] : undefined;
              return (
                <div key={index} className="min-w-0">
                  {Drawn ? (
                    <Drawn block={block} palette={palette} onChange={(next) => change(index, next)} />
                  ) : (
                    <p className="text-[11px]" style={{ color: tokens.muted }}>{`Unknown block: ${type}`}</p>
                  )}
                </div>
              );
            })}
          </div>
        </SchemaPiecesContext>
      )}
    </div>
  );
}
