// The six named stages the main assistant's work passes through, in order,
// each with the glyph that shows it and the colour its glyph is tinted with.

export type GlyphState =
  'working' | 'searching' | 'solving' | 'listening' | 'connecting' | 'weaving' | 'composing' | 'breathing' | 'shaping';

export interface ProcessStage {
  readonly index: number;
  readonly key: string;
  readonly name: string;
  readonly line: string;
  readonly glyph: GlyphState;
  /** "#" and six hex digits. */
  readonly color: string;
}

export const PROCESS_STAGE_COUNT = 6;

/** The table as given, or a failure when its length is not the stage count. */
export function checkedStages<T extends readonly ProcessStage[]>(stages: T): T {
  if (stages.length !== PROCESS_STAGE_COUNT) {
    throw new Error('PROCESS_STAGES must have PROCESS_STAGE_COUNT entries');
  }
  return stages;
}

// Checked when the module loads, so a table edited out of step with the count never runs.
export const PROCESS_STAGES = checkedStages([
  {
    index: 0,
    key: 'define',
    name: 'Define',
    line: "What we're after, and how far it reaches.",
    glyph: 'shaping',
    color: '#FFD166',
  },
  {
    index: 1,
    key: 'discover',
    name: 'Discover',
    line: 'Find and gather what matters.',
    glyph: 'searching',
    color: '#4FB3FF',
  },
  {
    index: 2,
    key: 'analyze',
    name: 'Analyze',
    line: 'Pull out the evidence and weigh it.',
    glyph: 'solving',
    color: '#B36BFF',
  },
  {
    index: 3,
    key: 'synthesize',
    name: 'Synthesize',
    line: 'Bring it together; find what it means.',
    glyph: 'weaving',
    color: '#2DD4BF',
  },
  {
    index: 4,
    key: 'validate',
    name: 'Validate',
    line: 'Stress-test it. Check it twice.',
    glyph: 'connecting',
    color: '#34d17a',
  },
  { index: 5, key: 'decide', name: 'Decide', line: 'Recommend, and act.', glyph: 'composing', color: '#FF6D00' },
] as const satisfies readonly ProcessStage[]);

export const STAGE = {
  define: 0,
  discover: 1,
  analyze: 2,
  synthesize: 3,
  validate: 4,
  decide: 5,
} as const;

/** A stage index as a whole number from 0 to 5. */
export function clampStage(n: number): number {
  const whole = Math.trunc(Number.isFinite(n) ? n : 0);
  return Math.min(PROCESS_STAGE_COUNT - 1, Math.max(0, whole));
}

/** "rgba(r,g,b,a)" of a "#rrggbb" (or "#rgb") colour. */
export function rgba(hex: string, alpha: number): string {
  let digits = hex.replace(/^#/, '');
  if (digits.length === 3) digits = [...digits].map((d) => d + d).join('');
  const value = /^[0-9a-f]{6}$/i.test(digits) ? Number.parseInt(digits, 16) : 0;
  return `rgba(${(value >> 16) & 255},${(value >> 8) & 255},${value & 255},${alpha})`;
}

/** The id of the colour filter that tints a grey glyph with a stage's colour. */
export const stageInkId = (key: string): string => `olvy-stage-ink-${key}`;

/** The red, green and blue factors (0 to 1) of a stage colour. */
export function inkFactors(hex: string): readonly [number, number, number] {
  const parts = /rgba\((\d+),(\d+),(\d+)/.exec(rgba(hex, 1))!;
  return [Number(parts[1]) / 255, Number(parts[2]) / 255, Number(parts[3]) / 255];
}
