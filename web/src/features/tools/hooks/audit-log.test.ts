// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  ageGroup,
  auditSentence,
  formatAgo,
  groupAuditEntries,
  humanizeToolName,
  ONE_DAY_MS,
  sourceLabel,
  type AuditEntry,
} from './audit-log';

const NOW = Date.parse('2026-03-10T12:00:00Z');
const ago = (ms: number) => new Date(NOW - ms).toISOString();
const entry = (id: string, age: number, fields: Partial<AuditEntry> = {}): AuditEntry => ({
  id,
  executed_at: ago(age),
  tool_name: 'web_search',
  success: true,
  tool_source: 'static',
  ...fields,
});

describe('the audit log', () => {
  it.each([
    [59_000, 'Today'],
    [ONE_DAY_MS - 1, 'Today'],
    [ONE_DAY_MS, 'Yesterday'],
    [2 * ONE_DAY_MS, 'Last Week'],
    [7 * ONE_DAY_MS - 1, 'Last Week'],
    [7 * ONE_DAY_MS, 'Older'],
  ])('puts an execution %i ms old in "%s"', (age, group) => {
    expect(ageGroup(ago(age), NOW)).toBe(group);
  });

  it('keeps the cloud order inside each group, groups in age order, and leaves out empty groups', () => {
    const groups = groupAuditEntries(
      [entry('a', 8 * ONE_DAY_MS), entry('b', 1_000), entry('c', 9 * ONE_DAY_MS), entry('d', 2_000)],
      NOW,
    );
    expect(groups.map((g) => [g.group, g.entries.map((e) => e.id)])).toEqual([
      ['Today', ['b', 'd']],
      ['Older', ['a', 'c']],
    ]);
  });

  it.each([
    [59_000, 'just now'],
    [60_000, '1m ago'],
    [59 * 60_000 + 59_000, '59m ago'],
    [61 * 60_000, '1h ago'],
    [23 * 3_600_000 + 3_599_000, '23h ago'],
  ])('formats %i ms ago as "%s"', (age, text) => {
    expect(formatAgo(ago(age), NOW)).toBe(text);
  });

  it('gives a day or more as the short month and day', () => {
    const at = ago(3 * ONE_DAY_MS);
    expect(formatAgo(at, NOW)).toBe(new Date(at).toLocaleDateString(undefined, { month: 'short', day: 'numeric' }));
  });

  it.each([
    ['send_sms_message', 'Send Sms Message'],
    ['web_search', 'Web Search'],
    ['lookup', 'Lookup'],
  ])('humanizes %s as %s', (name, text) => {
    expect(humanizeToolName(name)).toBe(text);
  });

  it.each([
    ['static', 'built-in'],
    ['composio', 'integration'],
    ['custom_function', 'script'],
    ['dynamic', 'custom'],
    ['mcp_bridge', 'mcp_bridge'],
    ['toString', 'toString'],
  ])('labels the source %s as %s', (source, label) => {
    expect(sourceLabel(source)).toBe(label);
  });

  it.each([
    [{ helper_name: 'Juno', tool_name: 'send_sms_message', success: true }, 'Juno called Send Sms Message'],
    [{ helper_name: 'Pax', tool_name: 'lookup_rent', success: false }, 'Pax called Lookup Rent failed'],
    [{ helper_name: null, tool_name: 'web_search', success: true }, 'Web Search'],
  ])('writes the row sentence for %o', (fields, text) => {
    expect(auditSentence(entry('x', 0, fields))).toBe(text);
  });
});
