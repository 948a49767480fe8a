// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { PORTAL_PALETTE, portalColor } from '../../../lib/kit';
import { ageGroup, mergeActivity, portalActivityPhrase, readPortals, relativeTime } from './portal-rules';

const NOW = Date.parse('2026-06-15T12:00:00Z');
const ago = (ms: number) => new Date(NOW - ms).toISOString();
const MIN = 60_000;
const HOUR = 60 * MIN;
const DAY = 24 * HOUR;

describe('a portal colour', () => {
  it('takes index 7 for "a" and is the same for the same id', () => {
    expect(portalColor('a')).toBe('#be5046');
    const id = 'f5a6b7c8-d9e0-4f1a-8b2c-3d4e5f6a7b01';
    expect(portalColor(id)).toBe(portalColor(id));
    expect(PORTAL_PALETTE).toContain(portalColor(id));
  });

  it.each([
    ['hello', '#c678dd'],
    // Its hash wraps to exactly -2^31, whose magnitude is 2147483648: index 8.
    ['polygenelubricants', '#7ec8e3'],
    ['', '#e06c75'],
  ])('gives "%s" the colour %s, the hash wrapped as a signed 32-bit number', (id, color) => {
    expect(portalColor(id)).toBe(color);
  });
});

describe('activity phrases', () => {
  it.each([
    ['invite_sent', 'sent an invite'],
    ['portal_synced', 'connected worlds'],
    ['file_edited', 'modified'],
    ['portal_closed', 'closed the connection'],
    ['foo_bar', 'foo bar'],
    ['a_b_c', 'a b c'],
    ['toString', 'toString'],
  ])('%s reads "%s"', (type, phrase) => {
    expect(portalActivityPhrase(type)).toBe(phrase);
  });
});

describe('relative times and age groups', () => {
  it.each([
    [59_999, 'just now'],
    [MIN, '1m ago'],
    [HOUR - 1, '59m ago'],
    [HOUR, '1h ago'],
    [DAY - 1, '23h ago'],
  ])('%i ms ago reads %s', (age, text) => {
    expect(relativeTime(ago(age), NOW, 'en-US')).toBe(text);
  });

  it('names the short month and day with the time from a day on', () => {
    const text = relativeTime(ago(DAY), NOW, 'en-US');
    expect(text).toMatch(/^Jun 14 \d{1,2}:\d{2}/);
  });

  it.each([
    [DAY - 1, 'Today'],
    [DAY, 'Yesterday'],
    [2 * DAY - 1, 'Yesterday'],
    [2 * DAY, 'Last Week'],
    [7 * DAY - 1, 'Last Week'],
    [7 * DAY, 'Last Month'],
    [30 * DAY - 1, 'Last Month'],
    [30 * DAY, 'Older'],
  ])('%i ms old is in %s', (age, group) => {
    expect(ageGroup(ago(age), NOW)).toBe(group);
  });
});

describe('the portal answers', () => {
  it('reads a list or {portals}, and labels merged activity with the partner, newest first', () => {
    expect(readPortals({ portals: [{ id: 'p1', status: 'synced' }, { status: 'x' }] })).toEqual([
      { id: 'p1', status: 'synced', is_host: false, partner_user_name: '', partner_email: '', last_visited_at: null },
    ]);
    const event = (id: string, at: string) => ({
      id,
      actor_user_name: 'Bo',
      event_type: 'file_viewed',
      target_resource: null,
      timestamp: at,
    });
    const merged = mergeActivity([
      { partner: 'Bo', events: [event('old', ago(DAY))] },
      { partner: '', events: [event('new', ago(MIN))] },
    ]);
    expect(merged.map((e) => [e.id, e.partner])).toEqual([
      ['new', 'Unknown'],
      ['old', 'Bo'],
    ]);
  });
});
