// A widget described by data: a layout of typed blocks, each optionally bound
// to a data source. The rules here turn the schema's names into the frame's
// geometry and colours; an unknown name always falls back to a default.
import { tokens } from '../kit';

export type AggregateName = 'count' | 'sum' | 'avg' | 'min' | 'max';

export interface DataBinding {
  readonly sourceType?: string;
  readonly sourceId?: string;
  readonly limit?: number;
  readonly sort?: { readonly field?: string; readonly dir?: string };
  readonly filter?: Readonly<Record<string, unknown>>;
  readonly field?: string;
  readonly aggregate?: string;
}

/** A block: its `type` and the keys of that type. */
export interface Block {
  readonly type: string;
  readonly dataBinding?: DataBinding;
  readonly color?: string;
  readonly [key: string]: unknown;
}

export interface Schema {
  readonly layout?: string;
  readonly gap?: string;
  readonly style?: { readonly palette?: string; readonly background?: string; readonly density?: string };
  readonly blocks?: readonly Block[];
}

export interface DataRecord {
  readonly id: string;
  readonly collection_id: string;
  readonly external_id: string | null;
  readonly data: Readonly<Record<string, unknown>>;
  readonly position: number;
  readonly created_at: string;
  readonly updated_at: string;
}

const COLUMNS: Readonly<Record<string, string>> = {
  stack: '1fr',
  'grid-2': '1fr 1fr',
  'grid-3': '1fr 1fr 1fr',
  split: '1fr 2fr',
};

/** The frame's grid columns; any other layout stacks. */
export const layoutColumns = (layout: unknown): string =>
  (typeof layout === 'string' && Object.hasOwn(COLUMNS, layout) ? COLUMNS[layout] : undefined) ?? '1fr';

const GAPS: Readonly<Record<string, number>> = { xs: 4, sm: 8, md: 12, lg: 16 };

/** Pixels between blocks; "sm" unless named otherwise. */
export const gapPixels = (gap: unknown): number =>
  (typeof gap === 'string' && Object.hasOwn(GAPS, gap) ? GAPS[gap] : undefined) ?? 8;

export interface Palette {
  readonly accent: string;
  readonly background: string;
  readonly text: string;
}

const tinted = (colour: string): Palette => ({ accent: colour, background: `${colour}18`, text: colour });

const PALETTES: Readonly<Record<string, Palette>> = {
  warm: tinted(tokens.warm),
  cool: { accent: '#60A5FA', background: 'rgba(96,165,250,0.09)', text: '#60A5FA' },
  neutral: { accent: tokens.heading, background: tokens.surface, text: tokens.body },
  success: tinted(tokens.green),
  danger: tinted(tokens.red),
  brand: tinted(tokens.warm),
};

/** A palette by name; an unknown or missing name is warm. */
export const paletteOf = (name: unknown): Palette =>
  (typeof name === 'string' && Object.hasOwn(PALETTES, name) ? PALETTES[name] : undefined) ?? PALETTES.warm!;

/** A block's own colour wins over the frame's palette. */
export const blockPalette = (block: Block, framePalette: string): Palette =>
  paletteOf(typeof block.color === 'string' && block.color !== '' ? block.color : framePalette);

export interface FrameBackground {
  readonly background: string;
  readonly backdropFilter: string;
}

const BACKGROUNDS: Readonly<Record<string, FrameBackground>> = {
  glass: { background: 'rgba(255,255,255,0.03)', backdropFilter: 'blur(12px)' },
  solid: { background: 'rgba(10,10,12,0.85)', backdropFilter: 'blur(12px)' },
  transparent: { background: 'none', backdropFilter: 'none' },
};

/** The frame's background by name; an unknown name is glass. */
export const frameBackground = (name: unknown): FrameBackground =>
  (typeof name === 'string' && Object.hasOwn(BACKGROUNDS, name) ? BACKGROUNDS[name] : undefined) ?? BACKGROUNDS.glass!;

export const FRAME_BORDER = `1.5px solid ${tokens.border}`;
export const FRAME_GLOW = 'inset 0 0 12px rgba(255,109,0,0.03)';

/** A schema from a card's stored config; anything unreadable has no blocks. */
export function schemaOf(config: unknown): Schema {
  const schema = (config as { schema?: unknown } | null)?.schema;
  return typeof schema === 'object' && schema !== null && !Array.isArray(schema) ? (schema as Schema) : {};
}

/** The schema's blocks that are objects, in order. */
export function blocksOf(schema: Schema): Block[] {
  return Array.isArray(schema.blocks)
    ? schema.blocks.filter((block): block is Block => typeof block === 'object' && block !== null)
    : [];
}
