// The Console's Activity lines: the newest helper lines, and the icon of a
// line without a stage, chosen by its verb's first word.
import type { ActivityEntry } from '../../../stores/work-stores';
import { isWorkerLine } from '../../../lib/work-stages/worker-diff';

export const ACTIVITY_LINES_SHOWN = 4;

/** The newest helper lines, oldest first. */
export const helperLines = (entries: readonly ActivityEntry[]): ActivityEntry[] =>
  entries.filter(isWorkerLine).slice(-ACTIVITY_LINES_SHOWN);

export type LineKind = 'memory' | 'made' | 'indexed' | 'app' | 'routine' | 'calendar' | 'credits' | 'note';

const KINDS: Readonly<Record<string, LineKind>> = {
  kept: 'memory',
  knowledge: 'memory',
  produced: 'made',
  indexed: 'indexed',
  connected: 'app',
  disconnected: 'app',
  routine: 'routine',
  calendar: 'calendar',
  credits: 'credits',
  blocked: 'credits',
};

export function lineKind(verb: string): LineKind {
  const first = verb.trim().split(/\s+/)[0]?.toLowerCase() ?? '';
  return KINDS[first] ?? 'note';
}

/** Helpers waiting their turn, over every companion. */
export const waitingHelpers = (hidden: Readonly<Record<string, number>>): number =>
  Object.values(hidden).reduce((sum, n) => sum + (Number.isFinite(n) && n > 0 ? n : 0), 0);
