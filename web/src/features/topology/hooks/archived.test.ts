// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { Helper } from '../../../lib/cloud/helpers';
import { groupArchived, withoutDeleted, withoutRestored, withParent } from './archived';

const juno: Helper = { id: 'c-j', name: 'Juno', agent_type: 'companion' };
const pax: Helper = { id: 'c-p', name: 'Pax', agent_type: 'companion' };
const scout: Helper = { id: 'b-s', name: 'Scout', agent_type: 'bot', parent_companion_id: 'c-j' };
const stray: Helper = { id: 'b-x', name: 'Stray', agent_type: 'bot', parent_companion_id: 'c-live' };
const loose: Helper = { id: 'b-l', name: 'Loose', agent_type: 'bot' };

const names = (list: readonly Helper[]) => list.map((h) => h.name);

describe('the archived panel list', () => {
  it('lists companions with their bots, and bots of live or no companions as unassigned', () => {
    const groups = groupArchived([juno, scout, pax, stray, loose]);
    expect(groups.companions.map((c) => [c.companion.name, names(c.bots)])).toEqual([
      ['Juno', ['Scout']],
      ['Pax', []],
    ]);
    expect(names(groups.unassigned)).toEqual(['Stray', 'Loose']);
  });

  it.each<[string, (list: readonly Helper[]) => readonly Helper[], string[]]>([
    ['restoring a companion takes its bots along', (l) => withoutRestored(l, 'c-j'), ['Pax', 'Stray']],
    ['restoring a bot-less companion leaves the rest', (l) => withoutRestored(l, 'c-p'), ['Juno', 'Scout', 'Stray']],
    ['deleting a companion leaves its bots', (l) => withoutDeleted(l, 'c-j'), ['Scout', 'Pax', 'Stray']],
  ])('%s', (_case, change, left) => {
    expect(names(change([juno, scout, pax, stray]))).toEqual(left);
  });

  it('a moved bot is listed under its new companion, and moving it back restores the groups', () => {
    const moved = withParent([juno, scout, pax], 'b-s', 'c-p');
    expect(groupArchived(moved).companions.map((c) => names(c.bots))).toEqual([[], ['Scout']]);
    expect(groupArchived(withParent(moved, 'b-s', 'c-j')).companions.map((c) => names(c.bots))).toEqual([
      ['Scout'],
      [],
    ]);
  });
});
