// The audit log's rules: which age group an execution falls in, how its time
// and its tool read, and the label of where the tool came from.

export interface AuditEntry {
  readonly id: string;
  readonly executed_at: string;
  readonly helper_name?: string | null;
  readonly tool_name: string;
  readonly success: boolean;
  readonly tool_source: string;
  readonly duration_ms?: number | null;
}

export const ONE_DAY_MS = 86_400_000;

export const TOOL_SOURCE_LABELS: Readonly<Record<string, string>> = {
  static: 'built-in',
  integration: 'integration',
  composio: 'integration',
  custom_function: 'script',
  webhook: 'webhook',
  module: 'module',
  dynamic: 'custom',
};

/** The label of a tool's source; a source without one shows itself. */
export const sourceLabel = (source: string): string =>
  Object.hasOwn(TOOL_SOURCE_LABELS, source) ? (TOOL_SOURCE_LABELS[source] as string) : source;

export const AGE_GROUPS = ['Today', 'Yesterday', 'Last Week', 'Older'] as const;
export type AgeGroup = (typeof AGE_GROUPS)[number];

export function ageGroup(executedAt: string, now: number): AgeGroup {
  const age = now - Date.parse(executedAt);
  if (age < ONE_DAY_MS) return 'Today';
  if (age < 2 * ONE_DAY_MS) return 'Yesterday';
  if (age < 7 * ONE_DAY_MS) return 'Last Week';
  return 'Older';
}

/** The non-empty groups in age order, each keeping the order the cloud gave. */
export function groupAuditEntries(
  entries: readonly AuditEntry[],
  now: number,
): { group: AgeGroup; entries: AuditEntry[] }[] {
  const groups = new Map<AgeGroup, AuditEntry[]>(AGE_GROUPS.map((group) => [group, []]));
  for (const entry of entries) groups.get(ageGroup(entry.executed_at, now))?.push(entry);
  return AGE_GROUPS.flatMap((group) => {
    const members = groups.get(group) ?? [];
    return members.length > 0 ? [{ group, entries: members }] : [];
  });
}

export function formatAgo(at: string, now: number): string {
  const elapsed = now - Date.parse(at);
  if (elapsed < 60_000) return 'just now';
  if (elapsed < 3_600_000) return `${Math.floor(elapsed / 60_000)}m ago`;
  if (elapsed < ONE_DAY_MS) return `${Math.floor(elapsed / 3_600_000)}h ago`;
  return new Date(at).toLocaleDateString(undefined, { month: 'short', day: 'numeric' });
}

/** send_sms_message → Send Sms Message. */
export const humanizeToolName = (name: string): string =>
  name.replace(/_/g, ' ').replace(/\b\w/g, (letter) => letter.toUpperCase());

/** "Juno called Send Sms Message failed": the caller only when known, "failed" only on failure. */
export function auditSentence(entry: AuditEntry): string {
  const caller = entry.helper_name ? `${entry.helper_name} called ` : '';
  return `${caller}${humanizeToolName(entry.tool_name)}${entry.success ? '' : ' failed'}`;
}
