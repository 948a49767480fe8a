// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { actionItems, itemTime, readCalls, readThreads, sentimentLook, visibleCalls } from './dashboard-rules';
import { businessPalette as colors } from '../../../lib/kit';

const call = (id: string, items: string[], more: object = {}) => ({
  id,
  from_number: `+1${id}`,
  started_at: '2025-03-05T14:07:00Z',
  call_analysis: { action_items: items },
  ...more,
});
const thread = (id: string, unread: number, more: object = {}) => ({
  id,
  contact_name: `Name ${id}`,
  contact_phone: `+2${id}`,
  unread_count: unread,
  ...more,
});

describe('home dashboard rules', () => {
  it('lists calls with action items first, then threads with unread messages', () => {
    const calls = readCalls({ calls: [call('c1', ['Call back']), call('c2', []), call('c3', ['A', 'B'])] });
    const threads = readThreads({ threads: [thread('t1', 1), thread('t2', 0), thread('t3', 2, { contact_name: '' })] });
    const items = actionItems(calls, threads);
    expect(items.map((i) => [i.source, i.id, i.name, i.summary])).toEqual([
      ['call', 'c1', '+1c1', ''],
      ['call', 'c3', '+1c3', ''],
      ['sms', 't1', 'Name t1', '1 unread message'],
      ['sms', 't3', '+2t3', '2 unread messages'],
    ]);
    expect(items[0]).toMatchObject({ type: 'unknown', sentiment: 'neutral', actions: ['Call back'] });
    expect(items[0]?.navigate).toEqual({ nav: 'communications', commsTab: 'phone', commsCallId: 'c1' });
    expect(items[3]?.navigate).toEqual({ nav: 'communications', commsTab: 'sms', commsNumber: '+2t3', commsName: '' });
    expect(items[2]?.actions).toEqual(['Review and respond to messages']);
  });

  it('names a call by its contact, else its number, else "Unknown"', () => {
    const calls = readCalls({
      calls: [call('a', ['x'], { contact_name: 'Rita' }), call('b', ['x'], { from_number: '' })],
    });
    expect(actionItems(calls, []).map((i) => i.name)).toEqual(['Rita', 'Unknown']);
  });

  it.each([
    ['localhost', ['real', 'test']],
    ['127.0.0.1', ['real', 'test']],
    ['example.test', ['real']],
  ])('on the host %s lists the calls %j', (host, ids) => {
    const calls = readCalls({ calls: [call('real', ['x']), call('test', ['x'], { is_test: true })] });
    expect(visibleCalls(calls, host).map((c) => c.id)).toEqual(ids);
  });

  it.each([
    ['frustrated', colors.red, true, true],
    ['urgent', colors.red, true, true],
    ['negative', colors.red, true, false],
    ['positive', colors.green, true, false],
    ['neutral', 'rgba(255,255,255,0.72)', false, false],
  ])('the sentiment %s is coloured %s', (sentiment, color, tinted, bordered) => {
    const look = sentimentLook(sentiment);
    expect(look.color).toBe(color);
    expect(look.background !== undefined).toBe(tinted);
    expect(look.border !== undefined).toBe(bordered);
  });

  it('writes the time as an en-US short month, day, hour and two-digit minute', () => {
    const at = new Date(2025, 2, 5, 14, 7);
    expect(itemTime(at.toISOString())).toBe('Mar 5, 2:07 PM');
    expect(itemTime('')).toBe('');
  });
});
