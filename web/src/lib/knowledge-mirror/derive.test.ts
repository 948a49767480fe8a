// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { epochSeconds, expectedFileOf, fileNameOf, folderPathOf, frontMatterOf, skillRecordOf } from './derive';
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
  ];
  it.each(cases)('%j gives %j', (title, name) => {
    expect(fileNameOf(title)).toBe(name);
  });

  it('puts the file in its folder chain', () => {
    expect(expectedFileOf({ id: 'e', title: 'Roadmap: Q3', folder_id: 'f-plans' }, [plans, projects])).toBe(
      'Projects/Plans/Roadmap- Q3.md',
    );
    expect(expectedFileOf({ id: 'e', title: '-draft-', folder_id: null }, [])).toBe('draft.md');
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
