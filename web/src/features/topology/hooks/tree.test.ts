// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { Helper } from '../../../lib/cloud/helpers';
import { buildTree, type TopologyNode } from './tree';
import { placeTree } from './layout';

const lead: Helper = {
  id: 'lead-1',
  name: 'Olvy',
  agent_type: 'orchestrator',
  is_orchestrator: true,
  color: '#123456',
};
const researcher: Helper = { id: 'c-r', name: 'Researcher', agent_type: 'companion', color: '#00ff00' };
const writer: Helper = { id: 'c-w', name: 'Writer', agent_type: 'companion' };
const bot = (id: string, name: string, parent?: string): Helper => ({
  id,
  name,
  agent_type: 'bot',
  parent_companion_id: parent,
});

/** "child name → parent name" for every drawn node below the root. */
function edges(root: TopologyNode): string[] {
  const out: string[] = [];
  const walk = (node: TopologyNode) => {
    for (const child of node.children) {
      out.push(`${child.name} → ${node.name}`);
      walk(child);
    }
  };
  walk(root);
  return out;
}

describe('the tree from the helper records', () => {
  it.each<[string, Helper[], string[]]>([
    [
      'a bot named after a companion goes under it',
      [lead, writer, researcher, bot('b1', 'ResearchBot')],
      ['Writer → Olvy', 'Researcher → Olvy', 'ResearchBot → Researcher'],
    ],
    [
      'the named parent wins over the name',
      [lead, researcher, writer, bot('b1', 'ResearchBot', 'c-w')],
      ['Researcher → Olvy', 'Writer → Olvy', 'ResearchBot → Writer'],
    ],
    [
      'a bot matching nothing goes under the first companion',
      [lead, writer, researcher, bot('b1', 'Zed')],
      ['Writer → Olvy', 'Zed → Writer', 'Researcher → Olvy'],
    ],
    [
      'a stem shorter than three letters matches nothing',
      [lead, writer, { ...researcher, name: 'Aber' }, bot('b1', 'Abot')],
      ['Writer → Olvy', 'Abot → Writer', 'Aber → Olvy'],
    ],
    ['with no companion a bot is not drawn', [lead, bot('b1', 'ResearchBot')], []],
    [
      'an unknown parent falls back to the name rule',
      [lead, writer, researcher, bot('b1', 'Researchbot', 'gone')],
      ['Writer → Olvy', 'Researcher → Olvy', 'Researchbot → Researcher'],
    ],
  ])('%s', (_case, helpers, expected) => {
    expect(edges(buildTree(helpers, [])).sort()).toEqual([...expected].sort());
  });

  it.each<[string, Partial<Helper>, string]>([
    ['working', { status: 'working' }, 'working'],
    ['active', { status: 'active' }, 'working'],
    ['error', { status: 'error' }, 'error'],
    ['anything else', { status: 'paused' }, 'idle'],
  ])('a companion whose record says %s is %s', (_case, fields, status) => {
    const root = buildTree([lead, { ...writer, ...fields }], []);
    expect(root.children[0]?.status).toBe(status);
  });

  it.each<[string | undefined, string]>([
    ['working', 'working'],
    ['active', 'idle'],
    ['error', 'idle'],
  ])('the lead whose record says %s is %s', (status, expected) => {
    expect(buildTree([{ ...lead, status }], []).status).toBe(expected);
  });

  it('takes the lead record for the root, and the warm accent for a colourless companion', () => {
    const root = buildTree([lead, writer], []);
    expect(root).toMatchObject({ id: 'lead-1', name: 'Olvy', color: '#123456', role: 'lead companion' });
    expect(root.children[0]?.color).toBe('#FF6D00');
    expect(buildTree([{ ...lead, color: null }], []).color).toBe('#FF6D00');
  });

  it.each<[string, Helper[] | undefined]>([
    ['an empty list', []],
    ['a list not loaded yet', undefined],
  ])('%s draws the roster companions as idle, without the lead and the occupants', (_case, helpers) => {
    const roster = [
      { id: 'olvy', label: 'Olvy' },
      { id: 'brain', label: 'Brain', kind: 'brain' },
      { id: 'c-1', label: 'Juno' },
      { id: 'c-2', label: 'Pax' },
    ];
    const root = buildTree(helpers, roster);
    expect(root).toMatchObject({ id: 'olvy', name: 'Olvy', color: '#FF6D00', status: 'idle' });
    expect(root.children.map((c) => [c.name, c.role, c.status, c.color])).toEqual([
      ['Juno', 'companion', 'idle', '#FF6D00'],
      ['Pax', 'companion', 'idle', '#FF6D00'],
    ]);
  });
});

describe('placing the tree', () => {
  it('puts a lone companion under the root and its bot under it', () => {
    const placed = placeTree(buildTree([lead, researcher, bot('b1', 'ResearchBot')], []));
    expect(placed.get('lead-1')?.at).toEqual({ x: 0, y: 0 });
    expect(placed.get('c-r')?.at).toEqual({ x: 0, y: 130 });
    expect(placed.get('b1')?.at).toEqual({ x: 0, y: 260 });
  });

  it('spreads companions and bots a card width and a gap apart around their parent', () => {
    const helpers = [
      lead,
      researcher,
      writer,
      { ...writer, id: 'c-3', name: 'Third' },
      bot('b1', 'A', 'c-3'),
      bot('b2', 'B', 'c-3'),
    ];
    const placed = placeTree(buildTree(helpers, []));
    expect(['c-r', 'c-w', 'c-3', 'b1', 'b2'].map((id) => placed.get(id)?.at)).toEqual([
      { x: -280, y: 130 },
      { x: 0, y: 130 },
      { x: 280, y: 130 },
      { x: 165, y: 260 },
      { x: 395, y: 260 },
    ]);
  });

  it('an override moves only its own node', () => {
    const root = buildTree([lead, researcher, bot('b1', 'ResearchBot')], []);
    const placed = placeTree(root, { 'c-r': { x: 400, y: 90 } });
    expect(placed.get('c-r')?.at).toEqual({ x: 400, y: 90 });
    expect(placed.get('b1')?.at).toEqual({ x: 0, y: 260 });
  });
});
