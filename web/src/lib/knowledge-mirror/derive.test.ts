// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { epochSeconds, fileNameOf, folderPathOf, frontMatterOf, isFileOf, skillRecordOf } from './derive';
import type { KnowledgeFolder } from './records';

const folder = (id: string, name: string, parent: string | null = null): KnowledgeFolder => ({
  id,
  name,
  parent_folder_id: parent,
});

const projects = folder('f-projects', 'Projects');
const plans = folder('f-plans', 'Plans', 'f-projects');
const q3 = folder('f-q3', 'Q3', 'f-plans');

describe('the folder path of an entry', () => {
  const cases: Array<[string, unknown, KnowledgeFolder[], string]> = [
    ['no folder', null, [projects], ''],
    ['a top-level folder', 'f-projects', [projects], 'Projects'],
    ['a chain, outermost first', 'f-q3', [q3, plans, projects], 'Projects/Plans/Q3'],
    ['a folder the list lacks', 'f-gone', [projects], ''],
    ['a parent the list lacks: the chain stops there', 'f-q3', [q3, plans], 'Plans/Q3'],
    ['a loop stops at the repeated id', 'a', [folder('a', 'A', 'b'), folder('b', 'B', 'a')], 'B/A'],
    ['a folder that is its own parent', 'a', [folder('a', 'A', 'a')], 'A'],
  ];
  it.each(cases)('%s', (_name, folderId, folders, path) => {
    expect(folderPathOf(folderId, folders)).toBe(path);
  });
});

describe('the file name of a title (the host rule)', () => {
  const cases: Array<[string, string]> = [
    ['Coffee order', 'Coffee order.md'],
    ['Q3: plan', 'Q3- plan.md'],
    ['a/b\\c*d?e"f<g>h|i', 'a-b-c-d-e-f-g-h-i.md'],
    ['-draft-', 'draft.md'],
    ['  spaced  ', 'spaced.md'],
    // Dashes are trimmed after white space, so the space inside stays.
    ['- inner -', ' inner .md'],
    ['///', 'Untitled.md'],
    ['', 'Untitled.md'],
    ['nul\u0000x', 'nulx.md'],
    ['two\nlines', 'twolines.md'],
    ['\u0001tab\there\u007f\u0085\u009f!', 'tabhere!.md'],
    ['a'.repeat(400), `${'a'.repeat(252)}.md`],
    ['語'.repeat(85), `${'語'.repeat(84)}.md`],
    [`ab${'語'.repeat(84)}`, `ab${'語'.repeat(83)}.md`],
    [`a${'🙂'.repeat(70)}`, `a${'🙂'.repeat(62)}.md`],
  ];
  it.each(cases)('%j gives %j', (title, name) => {
    expect(fileNameOf(title)).toBe(name);
  });

  const copies: Array<[string, number, string]> = [
    ['Same', 2, 'Same 2.md'],
    ['???', 3, 'Untitled 3.md'],
    ['a'.repeat(400), 2, `${'a'.repeat(250)} 2.md`],
    ['a'.repeat(400), 12, `${'a'.repeat(249)} 12.md`],
    [`a${'語'.repeat(133)}`, 2, `a${'語'.repeat(83)} 2.md`],
  ];
  it.each(copies)('%j, copy %d, gives %j', (title, copy, name) => {
    expect(fileNameOf(title, copy)).toBe(name);
  });

  const files: Array<[string, string, string | null, string, boolean]> = [
    ['its name in its folder chain', 'Roadmap: Q3', 'f-plans', 'Projects/Plans/Roadmap- Q3.md', true],
    ['outside any folder', '-draft-', null, 'draft.md', true],
    ['a copy of its title', 'Same', null, 'Same 2.md', true],
    ['a copy of a title ending in a number', 'Same 2', 'f-projects', 'Projects/Same 2 2.md', true],
    ['a cut copy', 'a'.repeat(400), null, `${'a'.repeat(249)} 12.md`, true],
    ['copy 1 written out', 'Same', null, 'Same 1.md', false],
    ['another folder', 'Same', 'f-projects', 'Same.md', false],
    ['a sub-folder', 'Same', null, 'Projects/Same.md', false],
    ['another title', 'Same', null, 'Other 2.md', false],
  ];
  it.each(files)('%s: %j in %j as %j is its file: %j', (_name, title, folderId, relPath, is) => {
    expect(isFileOf({ id: 'e', title, folder_id: folderId }, [plans, projects], relPath)).toBe(is);
  });
});

describe('the front matter of an entry', () => {
  it('takes the fields, with the creator from the agent name', () => {
    expect(
      frontMatterOf({
        id: 'e1',
        tags: ['a', 'b'],
        pinned: true,
        created_by_agent_name: 'Juno',
        wikilinks: ['Other'],
      }),
    ).toEqual({ id: 'e1', tags: ['a', 'b'], pinned: true, created_by: 'Juno', wikilinks: ['Other'] });
  });

  it('fills what is missing: no tags, not pinned, made by the user, no links', () => {
    expect(frontMatterOf({ id: 'e1', tags: null, created_by_agent_name: '' })).toEqual({
      id: 'e1',
      tags: [],
      pinned: false,
      created_by: 'User',
      wikilinks: [],
    });
  });
});

describe('the skill record of a pack', () => {
  it('keeps what the pack has and fills the rest', () => {
    const record = skillRecordOf({
      slug: 'crm',
      name: 'CRM',
      instructions: 'Be brief.',
      documents: [{ title: 'API', is_endpoint_doc: true }, { title: 'Notes', content: 'n' }, 'junk'],
      tools: [
        { name: 'lookup', url_template: 'https://x.test/{id}' },
        { name: 'post', http_method: 'POST' },
      ],
    });
    expect(record).toEqual({
      slug: 'crm',
      name: 'CRM',
      description: '',
      instructions: 'Be brief.',
      documents: [
        { title: 'API', content: '', is_endpoint_doc: true },
        { title: 'Notes', content: 'n', is_endpoint_doc: false },
      ],
      tools: [
        { name: 'lookup', description: '', http_method: 'GET', url_template: 'https://x.test/{id}' },
        { name: 'post', description: '', http_method: 'POST', url_template: '' },
      ],
    });
  });

  it('gives empty lists to a pack without documents or tools', () => {
    expect(skillRecordOf({ slug: 's', name: 'S' })).toMatchObject({ documents: [], tools: [] });
  });
});

describe('cloud times in whole seconds', () => {
  const cases: Array<[unknown, number]> = [
    ['2030-04-20T08:00:00Z', Date.UTC(2030, 3, 20, 8) / 1000],
    ['2030-04-20T08:00:00.999Z', Date.UTC(2030, 3, 20, 8) / 1000],
    [undefined, 0],
    ['not a time', 0],
  ];
  it.each(cases)('%j is %d', (value, seconds) => {
    expect(epochSeconds(value)).toBe(seconds);
  });
});
