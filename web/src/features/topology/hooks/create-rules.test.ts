// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { Helper } from '../../../lib/cloud/helpers';
import { farthestHue, hslToHex, hueOf, memberName, newCompanionColor, pickVoice, VOICE_POOL } from './create-rules';

const companion = (color: string): Helper => ({ id: color, name: color, agent_type: 'companion', color });

describe('names of new members', () => {
  it.each<[string, 'companion' | 'bot', number, string[], string]>([
    ['the whole second mod 10000', 'companion', 12_345_678, [], 'Companion 2345'],
    [
      'taken numbers are skipped in any letter case',
      'companion',
      12_000,
      ['Companion 12', 'companion 13'],
      'Companion 14',
    ],
    ['a bot name ignores companion names', 'bot', 12_000, ['Companion 12'], 'Bot 12'],
    ['wraps at 10000', 'bot', 9_999_000, ['Bot 9999', 'BOT 0'], 'Bot 1'],
  ])('%s', (_case, kind, now, names, expected) => {
    expect(
      memberName(
        kind,
        now,
        names.map((name) => ({ name })),
      ),
    ).toBe(expected);
  });
});

describe('colours of new companions', () => {
  it.each<[string, number]>([
    ['#ff0000', 0],
    ['#00ffff', 180],
    ['#4FC3F7', 199],
    ['#81C784', 123],
  ])('%s has hue %i', (color, hue) => {
    expect(Math.round(hueOf(color) ?? -1)).toBe(hue);
  });

  it.each<[string, number[], number]>([
    ['no companions: the first hue', [], 0],
    ['0 and 180 give 90, the first of two equals', [0, 180], 90],
    ['one hue gives its opposite', [40], 220],
  ])('%s', (_case, hues, expected) => {
    expect(farthestHue(hues)).toBe(expected);
  });

  it.each<[string, Helper[], string]>([
    ['hues 0 and 180', [companion('#ff0000'), companion('#00ffff')], '#8ce236'],
    ['the seeded companions', [companion('#4FC3F7'), companion('#81C784')], '#e23670'],
    [
      'the lead and bots do not count',
      [{ id: 'l', name: 'L', agent_type: 'orchestrator', color: '#8ce236' }],
      '#e23636',
    ],
  ])('%s', (_case, helpers, color) => {
    expect(newCompanionColor(helpers)).toBe(color);
  });

  it('turns a hue into a colour at 75 % saturation and 55 % lightness', () => {
    expect(hslToHex(340, 75, 55)).toBe('#e23670');
  });
});

describe('voices of new companions', () => {
  const using = (voices: readonly string[]): Helper[] =>
    voices.map((voice_id, i) => ({ id: `h${i}`, name: `H${i}`, voice_id }));

  it.each([0, 0.5, 0.999])('picks only free voices (draw %f)', (draw) => {
    const taken = VOICE_POOL.filter((v) => v !== 'Jake' && v !== 'Nate');
    expect(['Jake', 'Nate']).toContain(pickVoice(using(taken), () => draw));
  });

  it.each([0, 0.7, 0.999])('with every pool voice in use still picks one of the pool (draw %f)', (draw) => {
    expect(VOICE_POOL).toContain(pickVoice(using(VOICE_POOL), () => draw));
  });
});
