// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { buildLinkIndex, prepareWikilinks, resolveWikilink, wikilinkName } from './wikilinks';

describe('prepareWikilinks', () => {
  it.each([
    ['a plain wikilink', 'see [[B]]', 'see [B](#wikilink/B)'],
    ['the address trims and encodes', '[[ Q3 Plan ]]', '[ Q3 Plan ](#wikilink/Q3%20Plan)'],
    ['an inline code span stays literal', 'see `[[A]]` and [[B]]', 'see `[[A]]` and [B](#wikilink/B)'],
    ['a fenced block stays literal', '```\n[[A]]\n```\n[[B]]', '```\n[[A]]\n```\n[B](#wikilink/B)'],
    ['a span does not cross a line break', '`[[A]]\n[[B]]`', '`[A](#wikilink/A)\n[B](#wikilink/B)`'],
    ['empty brackets are no wikilink', '[[]] and [[x]', '[[]] and [[x]'],
  ])('%s', (_, input, expected) => {
    expect(prepareWikilinks(input)).toBe(expected);
  });

  it('reads the name back from the address', () => {
    expect(wikilinkName('#wikilink/Q3%20Plan')).toBe('Q3 Plan');
    expect(wikilinkName('https://example.test/#wikilink/x')).toBeNull();
    expect(wikilinkName('#wikilink/%E0%A4%A')).toBeNull();
  });
});

describe('resolveWikilink', () => {
  const index = buildLinkIndex([
    { id: 'e-title', title: 'Q3 Plan', slug: 'other' },
    { id: 'e-slug', title: 'Quarter three', slug: 'q3-budget' },
    { title: 'No id', slug: 'no-id' },
    'junk',
  ]);
  it.each([
    ['title in any case', 'q3 plan', 'e-title'],
    ['trimmed title', '  Q3 PLAN ', 'e-title'],
    ['slug with runs of white space as one dash', 'Q3   Budget', 'e-slug'],
    ['a record without an id is left out', 'No id', null],
    ['no match', 'Nothing', null],
    ['empty name', '  ', null],
  ])('%s', (_, name, expected) => {
    expect(resolveWikilink(index, name)).toBe(expected);
  });

  it('a listing that is no list resolves nothing', () => {
    expect(resolveWikilink(buildLinkIndex({ error: 'x' }), 'Q3 Plan')).toBeNull();
  });
});
