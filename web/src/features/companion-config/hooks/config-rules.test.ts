// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { dialogPlacement, initialTab, isLeadMember, memoryAge, tabsFor } from './config-rules';

describe('the tabs of a member', () => {
  it('gives a bot identity and skills only, whatever tab was stored', () => {
    const tabs = tabsFor({ role: 'bot' });
    expect(tabs.map((tab) => tab.label)).toEqual(['Identity', 'Skills']);
    expect(initialTab(tabs, undefined, 'voice')).toBe('identity');
  });

  it('gives a user-made companion the base tabs, then its own four', () => {
    expect(tabsFor({ role: 'companion', isCustom: true }).map((tab) => tab.label)).toEqual([
      'Identity',
      'Skills',
      'Memory',
      'Voice',
      'Together',
      'Abilities',
      'Permissions',
      'Integrations',
      'Rules',
      'Governance',
      'Model',
    ]);
  });

  it.each([
    ['the given tab first', 'memory', 'voice', 'memory'],
    ['the stored tab when this member has it', undefined, 'voice', 'voice'],
    ['identity when the stored tab is another member kind', undefined, 'model', 'identity'],
    ['identity for nonsense', 'nope', 'nope', 'identity'],
  ])('opens %s', (_label, given, stored, expected) => {
    expect(initialTab(tabsFor({ role: 'companion' }), given, stored)).toBe(expected);
  });

  it.each([
    [{ role: 'lead companion', name: 'Boss' }, true],
    [{ role: 'orchestrator', name: 'Boss' }, true],
    [{ role: 'companion', name: '  OLVY ' }, true],
    [{ role: 'companion', name: 'Juno' }, false],
  ])('knows the lead: %o', (member, lead) => {
    expect(isLeadMember(member)).toBe(lead);
  });
});

describe('where the dialog opens', () => {
  it.each([
    [1200, 800, { x: 260, y: 120 }],
    // Low windows keep it below the top bar's band, unless that would leave it below the bottom edge.
    [1200, 500, { x: 260, y: 56 }],
    [1200, 40, { x: 260, y: 0 }],
  ])('in a %i × %i window at %o', (w, h, place) => {
    expect(dialogPlacement({ w, h })).toEqual(place);
  });
});

describe('how long ago a memory was learned', () => {
  const now = Date.parse('2030-05-01T12:00:00Z');
  const ago = (ms: number) => new Date(now - ms).toISOString();
  it.each([
    [30_000, 'just now'],
    [5 * 60_000, '5m ago'],
    [3 * 3_600_000, '3h ago'],
    [2 * 86_400_000, '2d ago'],
    [14 * 86_400_000, '2w ago'],
  ])('%i ms ago reads %s', (ms, words) => {
    expect(memoryAge(ago(ms), now)).toBe(words);
  });

  it('gives the local date from four weeks on, and nothing for an unreadable time', () => {
    const at = ago(40 * 86_400_000);
    expect(memoryAge(at, now)).toBe(new Date(at).toLocaleDateString());
    expect(memoryAge('soon', now)).toBe('');
  });
});
