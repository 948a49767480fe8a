// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  isPhoneLike,
  mergeSuggestions,
  nameForNumber,
  phoneKey,
  phoneMatches,
  recentSuggestions,
  shownBody,
  shownMedia,
  threadFor,
  type RecipientSuggestion,
  type SmsMessage,
  type SmsThread,
} from './sms-rules';

const THREADS: SmsThread[] = [
  { id: 'elm', contact_name: 'Elm Prospect', contact_phone: '+16015551234', ai_enabled: true },
  { id: 'oak', contact_name: 'Oak Tenant', contact_phone: '+13125550555', ai_enabled: false },
];

describe('matching numbers', () => {
  it('keys a number by its last ten digits', () => {
    expect(phoneKey('(601) 555-1234')).toBe('6015551234');
    expect(phoneKey('+1 601-555-1234')).toBe('6015551234');
  });

  it.each([
    ['a number written another way', '+1 601-555-1234', 'elm'],
    ['parentheses, spaces and a hyphen', '(601) 555-1234', 'elm'],
    ['a short number that only ends the same', '555', undefined],
    ['the last four digits of another number', '0555', undefined],
    ['seven digits of a local number', '5550555', 'oak'],
  ])('finds the thread for %s', (_label, number, id) => {
    expect(threadFor(THREADS, number)?.id).toBe(id);
  });

  it('never matches a number of fewer than seven digits, even a stored phone ending with it', () => {
    expect(phoneMatches('+16015551234', '1234')).toBe(false);
    expect(phoneMatches('+16015551234', '5551234')).toBe(true);
  });

  it.each([
    ['12', false],
    ['123', true],
    ['12a', false],
    ['+1 (601) 555-1234', true],
    ['  12 ', false],
  ])('"%s" is phone-like: %s', (text, like) => {
    expect(isPhoneLike(text)).toBe(like);
  });
});

describe('recipient suggestions', () => {
  const contact = (name: string, phone: string, type = 'tenant'): RecipientSuggestion => ({
    id: name,
    name,
    phone,
    email: '',
    contact_type: type,
  });

  it('lists a contact whose phone is already a recent suggestion once, and drops contacts without a phone', () => {
    const recent = recentSuggestions(THREADS, 'oak');
    expect(recent.map((s) => [s.name, s.contact_type])).toEqual([['Oak Tenant', 'recent']]);
    const merged = mergeSuggestions(recent, [
      contact('Oak Tenant', '3125550555'),
      contact('Nobody', ''),
      contact('Oak Owner', '+15125550999', 'owner'),
    ]);
    expect(merged.map((s) => s.name)).toEqual(['Oak Tenant', 'Oak Owner']);
  });

  it('finds recent threads by name ignoring case or by phone, five at most', () => {
    const many = Array.from({ length: 8 }, (_, i) => ({ ...THREADS[0]!, id: `t${i}` }));
    expect(recentSuggestions(many, 'ELM')).toHaveLength(5);
    expect(recentSuggestions(THREADS, '312').map((s) => s.id)).toEqual(['oak']);
  });

  it('names a typed number after a matching suggestion, else a matching thread', () => {
    expect(nameForNumber('+13125550555', [contact('Ollie', '13125550555')], THREADS)).toBe('Ollie');
    expect(nameForNumber('(601) 555-1234', [], THREADS)).toBe('Elm Prospect');
    expect(nameForNumber('555', [], THREADS)).toBe('');
  });
});

describe('what a message shows', () => {
  const message = (body: string, media: string[]): SmsMessage => ({
    id: 'm',
    direction: 'inbound',
    body,
    status: 'delivered',
    sent_at: '',
    media_urls: media,
  });
  it('shows only the picture of a "(media)" message, and no picture of a "javascript:" address', () => {
    const picture = message('(media)', ['https://pics.test/a.jpg']);
    expect(shownBody(picture)).toBe('');
    expect(shownMedia(picture)).toEqual(['https://pics.test/a.jpg']);
    const unsafe = message('See attached', ['javascript:x', 'data:image/png;base64,AA']);
    expect(shownMedia(unsafe)).toEqual([]);
    expect(shownBody(unsafe)).toBe('See attached');
  });
});
