// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { canManage, NAV_TAB_SCOPES, readTeam, roleLabel, toggledScopes, type TeamUser } from './team-rules';

const ALL = NAV_TAB_SCOPES.map((tab) => tab.id);
const without = (id: string) => ALL.filter((scope) => scope !== id);

describe('the visible-tabs toggle', () => {
  it.each([
    ['every tab, one switched off, sends the eleven others', null, 'calendar', without('calendar')],
    ['eleven tabs, the missing one switched on, sends every tab as null', without('calendar'), 'calendar', null],
    ['a short list gains the tab', ['world'], 'settings', ['world', 'settings']],
    ['a short list loses the tab', ['world', 'settings'], 'world', ['settings']],
    [
      'ten known and two unknown ids with one more switched on stay a list',
      [...without('calendar').filter((id) => id !== 'contacts'), 'old-tab', 'other-tab'],
      'calendar',
      [...without('calendar').filter((id) => id !== 'contacts'), 'old-tab', 'other-tab', 'calendar'],
    ],
    ['every known tab with an unknown one sends null', [...without('portals'), 'old-tab'], 'portals', null],
  ])('%s', (_case, current, id, expected) => {
    expect(toggledScopes(current, id)).toEqual(expected);
  });

  it('offers the twelve tabs in order', () => {
    expect(NAV_TAB_SCOPES.map((tab) => tab.label)).toEqual([
      'Dashboard',
      'Comms',
      'Calendar',
      'Contacts',
      'Properties',
      'Leases',
      'Work Orders',
      'Knowledge',
      'Integrations',
      'Team',
      'Configure',
      'Settings',
    ]);
  });
});

describe('the team answer', () => {
  it('reads 0 and 10 seats when the answer leaves them out, and keeps well-formed users', () => {
    const team = readTeam({ members: [{ id: 7, name: 'Ann', nav_scopes: ['world', 3] }, 'junk', { name: 'no id' }] });
    expect(team.seatsUsed).toBe(0);
    expect(team.seatsMax).toBe(10);
    expect(team.members).toEqual([
      expect.objectContaining({ id: '7', name: 'Ann', nav_scopes: ['world'], is_current_user: false }),
    ]);
  });

  it('is a failed read when the answer is no object', () => {
    expect(() => readTeam(null)).toThrow();
    expect(() => readTeam([])).toThrow();
  });

  it.each([
    ['admin', 'Admin'],
    ['member', 'Member'],
    ['team_member', 'Member'],
    ['owner', 'Admin'],
    ['billing', 'billing'],
    ['constructor', 'constructor'],
  ])('labels the role %s as %s', (role, label) => {
    expect(roleLabel(role)).toBe(label);
  });

  it('lets neither the current user nor the owner be changed', () => {
    const user = (fields: Partial<TeamUser>): TeamUser => ({
      id: '1',
      name: 'A',
      email: 'a@b.co',
      role: 'member',
      user_type: '',
      is_current_user: false,
      nav_scopes: null,
      ...fields,
    });
    expect(canManage(user({}))).toBe(true);
    expect(canManage(user({ is_current_user: true }))).toBe(false);
    expect(canManage(user({ user_type: 'owner', role: 'admin' }))).toBe(false);
  });
});
