// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { palette } from '../../../lib/kit';
import {
  callLineName,
  durationOrStatus,
  formatCallDuration,
  parseTranscript,
  sentimentColor,
  type CallRecord,
} from './call-rules';

const call = (fields: Partial<CallRecord>): CallRecord => ({
  id: 'c',
  direction: 'inbound',
  status: 'completed',
  started_at: '2025-01-06T10:00:00Z',
  is_test: false,
  has_recording: false,
  ...fields,
});

describe('reading a call', () => {
  it.each([
    [125, '2m 5s'],
    [59, '0m 59s'],
    [60, '1m 0s'],
  ])('%i seconds read %s', (seconds, text) => {
    expect(formatCallDuration(seconds)).toBe(text);
  });

  it('shows the status of a call of 0 seconds or of no known length, and the duration otherwise', () => {
    expect(durationOrStatus(call({ duration_seconds: 0, status: 'no-answer' }))).toBe('no-answer');
    expect(durationOrStatus(call({ status: 'busy' }))).toBe('busy');
    expect(durationOrStatus(call({ duration_seconds: 125 }))).toBe('2m 5s');
  });

  it.each([
    ['the contact', { contact_name: 'Elm Prospect', from_number: '+1601' }, 'Elm Prospect'],
    ['the number without a contact', { from_number: '+13125550555' }, '+13125550555'],
    ['"Unknown" without either', {}, 'Unknown'],
  ])('names a line by %s', (_label, fields, name) => {
    expect(callLineName(call(fields))).toBe(name);
  });

  it('labels the transcript lines and drops the empty ones', () => {
    expect(parseTranscript('AGENT:   Hello\n\nCALLER: Is it free?\n   \nstatic on the line')).toEqual([
      { label: 'AGENT', text: 'Hello' },
      { label: 'CALLER', text: 'Is it free?' },
      { label: null, text: 'static on the line' },
    ]);
  });

  it.each([
    ['positive', palette.green],
    ['negative', palette.red],
    ['frustrated', palette.red],
    ['urgent', palette.red],
    ['neutral', palette.secondary],
    [undefined, palette.muted],
    ['', palette.muted],
  ])('colours the sentiment %s', (sentiment, color) => {
    expect(sentimentColor(sentiment)).toBe(color);
  });
});
