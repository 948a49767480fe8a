// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { colorForHue, hueOfColor } from './colors';
import { fallbackSkillName, skillFromFile } from './skill-file';

describe('member colours', () => {
  it.each([
    ['#FF6D00', 26],
    ['#ff6d00', 26],
    ['#808080', 0],
    ['#0000ff', 240],
    ['#ff0080', 330],
    ['orange', 0],
  ])('hue of %s is %i', (color, hue) => {
    expect(hueOfColor(color)).toBe(hue);
  });

  it.each([
    [0, '#e23636'],
    [360, '#e23636'],
    [120, '#36e236'],
  ])('colour for hue %i is %s', (hue, color) => {
    expect(colorForHue(hue)).toBe(color);
  });

  it('keeps a hue through a round trip', () => {
    for (const hue of [0, 26, 90, 200, 300, 359])
      expect(Math.abs(hueOfColor(colorForHue(hue)) - hue)).toBeLessThanOrEqual(1);
  });
});

describe('skill files', () => {
  const long = 'x'.repeat(250);
  it.each([
    ['a Markdown heading', 'notes.md', '\n\n## Weekly report\nbody', 'Weekly report'],
    ['a first line over 200 characters', 'weekly-report_v2.md', `${long}\nmore`, 'weekly report v2'],
    ['an empty file', '--__.txt', '   \n', 'Skill'],
    ['plain text', 'a.txt', 'Be brief\nalways', 'Be brief'],
  ])('names %s', (_label, file, text, name) => {
    const result = skillFromFile(file, text);
    expect(result).toEqual({ ok: true, pack: { name, instructions: text } });
  });

  it('sends a JSON record whole over empty instructions', () => {
    expect(skillFromFile('A.JSON', '{"name":"A","extra":1}')).toEqual({
      ok: true,
      pack: { instructions: '', name: 'A', extra: 1 },
    });
  });

  it.each([
    ['without a name', '{"instructions":"x"}', 'That JSON has no "name".'],
    ['with a blank name', '{"name":"  "}', 'That JSON has no "name".'],
    ['that is a list', '[1]', 'That JSON has no "name".'],
    ['that does not parse', '{nope', "Couldn't upload that skill."],
  ])('refuses JSON %s', (_label, text, error) => {
    expect(skillFromFile('s.json', text)).toEqual({ ok: false, error });
  });

  it.each([
    ['weekly-report_v2.md', 'weekly report v2'],
    ['.md', 'Skill'],
    ['a--b__c', 'a b c'],
  ])('falls back from %s to %s', (file, name) => {
    expect(fallbackSkillName(file)).toBe(name);
  });
});
