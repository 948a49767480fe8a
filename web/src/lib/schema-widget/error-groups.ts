// Recent failures, one line per agent: its first failure in list order and how many it had.
import type { ErrorRecord } from '../activity/task-feed';

export interface ErrorGroup {
  readonly agent: string;
  readonly first: ErrorRecord;
  readonly count: number;
  /** Less than an hour old. */
  readonly fresh: boolean;
}

const HOUR_MS = 3_600_000;

export function errorGroups(errors: readonly ErrorRecord[], now: number): ErrorGroup[] {
  const groups = new Map<string, { first: ErrorRecord; count: number }>();
  for (const error of errors) {
    const agent = error.agent_name || 'sys';
    const group = groups.get(agent);
    if (group) group.count += 1;
    else groups.set(agent, { first: error, count: 1 });
  }
  return [...groups].map(([agent, { first, count }]) => {
    const at = Date.parse(first.timestamp);
    return { agent, first, count, fresh: !Number.isNaN(at) && now - at < HOUR_MS };
  });
}
