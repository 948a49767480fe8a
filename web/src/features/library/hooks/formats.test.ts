// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  artifactSize,
  companionName,
  formatBytes,
  formatCredits,
  formatDateTime,
  formatDuration,
  formatRelative,
  toolName,
  uploadSource,
} from './formats';

describe('library formats', () => {
  it.each([
    [59, '59s'],
    [60, '1m'],
    [3_599, '59m'],
    [3_600, '1h'],
    [3_660, '1h 1m'],
    [-1, '—'],
    [Number.NaN, '—'],
    [undefined, '—'],
  ])('a duration of %s reads %s', (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
  });

  it.each([
    [1.256, '1.26'],
    [2, '2'],
    [1234.5, '1,234.5'],
    [Number.NaN, '—'],
    [null, '—'],
  ])('credits %s read %s', (value, text) => {
    expect(formatCredits(value)).toBe(text);
  });

  it.each([
    [512, '512 B'],
    [1_536, '1.5 KB'],
    [3_145_728, '3.0 MB'],
    [undefined, '—'],
  ])('%s bytes read %s', (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });

  it.each([
    ['local_computer', 'Local'],
    ['outlook_attachment', 'Outlook'],
    ['my_tool', 'My Tool'],
  ])('the source %s reads %s', (source, text) => {
    expect(uploadSource(source)).toBe(text);
  });

  it('names tools and companions', () => {
    expect(toolName('web_search_v2')).toBe('Web Search V2');
    expect(companionName('')).toBe('Olvy');
    expect(companionName('Juno')).toBe('Juno');
  });

  it.each([
    [{ artifact_type: 'knowledge_entry', word_count: 1200 }, '1,200 words'],
    [{ artifact_type: 'knowledge_entry' }, 'document'],
    [{ artifact_type: 'file', size_bytes: 100 }, '1 KB'],
    [{ artifact_type: 'file', size_bytes: 4_700 }, '5 KB'],
    [{ artifact_type: 'file' }, 'file'],
  ])('the size of %j reads %s', (artifact, text) => {
    expect(artifactSize(artifact)).toBe(text);
  });

  it.each([
    [30_000, 'just now'],
    [5 * 60_000, '5m ago'],
    [3 * 3_600_000, '3h ago'],
    [2 * 86_400_000, '2d ago'],
  ])('%i ms ago reads %s', (ago, text) => {
    const now = Date.parse('2030-05-01T12:00:00Z');
    expect(formatRelative(new Date(now - ago).toISOString(), now)).toBe(text);
  });

  it('writes "—" or the given text for a missing time', () => {
    expect(formatRelative('nope', 0)).toBe('—');
    expect(formatRelative(undefined, 0, '')).toBe('');
    expect(formatDateTime(undefined)).toBe('—');
    expect(formatDateTime('2030-05-01T09:05:00')).toBe('May 1, 9:05 AM');
  });
});
