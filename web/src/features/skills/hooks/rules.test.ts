// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { connectionsOf, toolkitsOf } from '../../../lib/cloud/integrations';
import { toSkill } from '../api/records';
import {
  countText,
  deleteConfirmed,
  documentName,
  insertableType,
  takesFile,
  toggleLink,
  toolkitLink,
  toolkitTiles,
  validateMessage,
  visibleSkills,
} from './rules';

describe('skill rules', () => {
  it('never shows the guide, and searches names and descriptions in lower case', () => {
    const skills = [
      { id: '1', name: 'Social', slug: 'social', description: 'Posts' },
      { id: '2', name: 'Guide', slug: 'skill-builder-guide' },
      { id: '3', name: 'Mail', slug: 'mail', description: 'Inbox ZERO' },
    ].map((s) => toSkill(s)!);
    expect(visibleSkills(skills, '').map((s) => s.id)).toEqual(['1', '3']);
    expect(visibleSkills(skills, 'ZERO').map((s) => s.id)).toEqual(['3']);
    expect(visibleSkills(skills, 'guide')).toEqual([]);
  });

  it.each([
    ['dropped NOTES.MD without a heading keeps its name', 'NOTES.MD', 'plain text', 'NOTES.MD'],
    ['notes.md without a heading', 'notes.md', 'plain text', 'notes'],
    ['a first heading names it', 'x.md', 'intro\n# Social Posts  \n# Later', 'Social Posts'],
    ['"##" is no such heading', 'x.txt', '## Deep\ntext', 'x'],
  ])('names a document: %s', (_label, file, content, name) => {
    expect(documentName(file, content)).toBe(name);
  });

  it.each([
    ['NOTES.MD', true],
    ['a.txt', true],
    ['a.pdf', false],
    ['md', false],
  ])('takes a dropped %s: %s', (name, taken) => {
    expect(takesFile(name)).toBe(taken);
  });

  it.each([
    [0, '0 docs'],
    [1, '1 doc'],
    [2, '2 docs'],
  ])('counts %i documents as %s', (count, text) => {
    expect(countText(count, 'doc')).toBe(text);
  });

  it.each([
    [' MY skill ', true],
    ['my skill', true],
    ['My Skil', false],
    ['', false],
  ])('deleting "My Skill" after typing %j: %s', (typed, enabled) => {
    expect(deleteConfirmed(typed, 'My Skill')).toBe(enabled);
  });

  it.each([
    ['text/plain', true],
    ['application/x-yaml', true],
    ['application/json', true],
    ['application/pdf', false],
    ['image/png', false],
  ])('inserts an upload of type %s: %s', (mime, taken) => {
    expect(insertableType(mime)).toBe(taken);
  });

  it.each([
    [
      'with docs',
      'https://weather.example/docs',
      'I just set up a custom integration called "Weather API" at https://weather.example with docs at https://weather.example/docs. Please validate my credentials and document all available API endpoints for my team.',
    ],
    [
      'without docs',
      null,
      'I just set up a custom integration called "Weather API" at https://weather.example. Please validate my credentials and document all available API endpoints for my team.',
    ],
  ])('asks to validate %s', (_label, docs, message) => {
    expect(
      validateMessage({
        id: 'c',
        service_name: 'Weather API',
        base_url: 'https://weather.example',
        docs_url: docs,
        endpoint_documentation: null,
      }),
    ).toBe(message);
  });

  it('names connected toolkits from the catalog, else by id with its first letter', () => {
    const tiles = toolkitTiles(
      connectionsOf([{ composio_toolkit: 'gmail' }, { provider: 'slack' }, { other: 1 }]),
      toolkitsOf({ toolkits: [{ id: 'gmail', name: 'Gmail', logo: 'https://x/g.png' }] }),
    );
    expect(tiles).toEqual([
      { toolkit: 'gmail', name: 'Gmail', logo: 'https://x/g.png', letter: 'G' },
      { toolkit: 'slack', name: 'slack', logo: null, letter: 'S' },
    ]);
  });

  it('toggles a link by its toolkit', () => {
    const on = toggleLink([], toolkitLink('gmail'));
    expect(on).toEqual([toolkitLink('gmail')]);
    expect(toggleLink(on, { ...toolkitLink('gmail') })).toEqual([]);
  });
});
