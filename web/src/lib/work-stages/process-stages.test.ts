// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { checkedStages, inkFactors, PROCESS_STAGE_COUNT, PROCESS_STAGES, rgba, stageInkId } from './process-stages';

describe('stage table', () => {
  it('holds the six stages in order with their glyphs', () => {
    expect(PROCESS_STAGES.map((s) => [s.index, s.name, s.glyph])).toEqual([
      [0, 'Define', 'shaping'],
      [1, 'Discover', 'searching'],
      [2, 'Analyze', 'solving'],
      [3, 'Synthesize', 'weaving'],
      [4, 'Validate', 'connecting'],
      [5, 'Decide', 'composing'],
    ]);
    expect(PROCESS_STAGES).toHaveLength(PROCESS_STAGE_COUNT);
  });

  it('a table of five entries fails to load with the sentence', () => {
    expect(() => checkedStages(PROCESS_STAGES.slice(0, 5))).toThrow(
      'PROCESS_STAGES must have PROCESS_STAGE_COUNT entries',
    );
  });
});

describe('stage colours', () => {
  it.each([
    ['#FF6D00', 0.5, 'rgba(255,109,0,0.5)'],
    ['#34d17a', 1, 'rgba(52,209,122,1)'],
    ['fd6', 0.2, 'rgba(255,221,102,0.2)'],
  ])('rgba of %s at %s', (hex, alpha, expected) => {
    expect(rgba(hex, alpha)).toBe(expected);
  });

  it('names each filter after its stage and scales by the colour', () => {
    expect(stageInkId('decide')).toBe('olvy-stage-ink-decide');
    const [r, g, b] = inkFactors('#FF6D00');
    expect([r, g, b].map((v) => v.toFixed(3))).toEqual(['1.000', '0.427', '0.000']);
  });
});
