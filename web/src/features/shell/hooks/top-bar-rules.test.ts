// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { placeInRings, insertOccupants } from '../../../stores/swarm-store';
import {
  clampHighlight,
  hasUnseen,
  isCurrentView,
  notificationAge,
  notificationDotColor,
  paletteRows,
  profileInitial,
  stepHighlight,
  togglePanel,
} from './top-bar-rules';

const NOW = Date.parse('2026-03-01T12:00:00Z');
const ago = (ms: number) => new Date(NOW - ms).toISOString();

describe('top bar rules', () => {
  it.each([
    ['30 s', ago(30_000), 'now'],
    ['5 min', ago(5 * 60_000), '5m'],
    ['3 h 59 min', ago((3 * 60 + 59) * 60_000), '3h'],
    ['2 days', ago(2 * 86_400_000 + 5_000), '2d'],
    ['a time in the future', ago(-60_000), 'now'],
    ['an unreadable time', 'yesterday-ish', ''],
  ])('ages a notification of %s', (_label, timestamp, age) => {
    expect(notificationAge(timestamp, NOW)).toBe(age);
  });

  it.each([
    ['completion', '#34d17a'],
    ['automation_done', '#34d17a'],
    ['automation_fail', '#ff5a5a'],
    ['approval', '#FFB020'],
    ['toString', 'rgba(255,255,255,0.35)'],
  ])('colours a %s dot', (type, color) => {
    expect(notificationDotColor(type)).toBe(color);
  });

  it.each([
    ['  ada', 'A'],
    ['', '?'],
    ['   ', '?'],
    [undefined, '?'],
    ['élise', 'É'],
  ])('profile initial of %j is %s', (name, initial) => {
    expect(profileInitial(name)).toBe(initial);
  });

  it('shows the dot only while the newest id differs from the one seen', () => {
    expect(hasUnseen(undefined, null)).toBe(false);
    expect(hasUnseen('n1', null)).toBe(true);
    expect(hasUnseen('n1', 'n1')).toBe(false);
    expect(hasUnseen('n2', 'n1')).toBe(true);
  });

  it('closes the open panel when it is chosen again and switches otherwise', () => {
    expect(togglePanel('none', 'search')).toBe('search');
    expect(togglePanel('search', 'search')).toBe('none');
    expect(togglePanel('profile', 'notifications')).toBe('notifications');
  });

  it('moves the highlight with wrapping and keeps it inside a shrunk list', () => {
    expect(stepHighlight(0, 4, -1)).toBe(3);
    expect(stepHighlight(3, 4, 1)).toBe(0);
    expect(stepHighlight(1, 4, 1)).toBe(2);
    expect(stepHighlight(0, 0, 1)).toBe(0);
    expect(clampHighlight(5, 2)).toBe(1);
    expect(clampHighlight(5, 0)).toBe(0);
  });

  const roster = placeInRings(
    insertOccupants([
      { id: 'olvy', label: 'Olvy', orchestrator: true },
      { id: 'm1', label: 'Mara' },
      { id: 'p1', label: 'Pax' },
    ]),
  );
  const views = [
    { id: 'world', label: 'World', tooltip: '' },
    { id: 'marketplace', label: 'Marketplace', tooltip: '' },
  ];

  it('lists companions of no kind before views, by the trimmed lower-case query', () => {
    const rows = paletteRows({ query: '  MA ', roster, views, showCompanions: true });
    expect(rows.companions.map((r) => r.label)).toEqual(['Mara']);
    expect(rows.views.map((r) => r.label)).toEqual(['Marketplace']);
    // The marketplace occupant is no companion, though its label matches.
    expect(paletteRows({ query: '', roster, views, showCompanions: true }).companions.map((r) => r.id)).toEqual([
      'olvy',
      'm1',
      'p1',
    ]);
    expect(paletteRows({ query: 'ma', roster, views, showCompanions: false }).companions).toEqual([]);
  });

  it.each([
    ['the active view', 'world', 'world', 'olvy', true],
    ['another view', 'tools', 'world', 'olvy', false],
    ['the world while the marketplace is focused', 'world', 'world', 'marketplace', false],
    ['the marketplace while it is focused on the world', 'marketplace', 'world', 'marketplace', true],
    ['the marketplace while another view shows', 'marketplace', 'tools', 'marketplace', false],
  ])('"current" on %s', (_label, id, activeNav, focused, current) => {
    expect(isCurrentView(id, activeNav, focused)).toBe(current);
  });
});
