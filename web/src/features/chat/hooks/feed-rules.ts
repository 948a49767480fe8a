// The feed's texts and rules that do not depend on React: durations, relative
// times, which status lines are drawn and in whose colour, and the turn's phase.
import { isPendingApproval, type ChatMessage, type StatusAck } from '../../../stores/chat-store';

const SECOND = 1_000;
const MINUTE = 60 * SECOND;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** "999ms", "2.0s", "1m 05s"; nothing for an invalid or negative value. */
export function formatDuration(ms: number | undefined): string {
  if (ms === undefined || !Number.isFinite(ms) || ms < 0) return '';
  if (ms < SECOND) return `${Math.round(ms)}ms`;
  if (ms < MINUTE) return `${(ms / SECOND).toFixed(1)}s`;
  const minutes = Math.floor(ms / MINUTE);
  const seconds = Math.floor((ms % MINUTE) / SECOND);
  return `${minutes}m ${String(seconds).padStart(2, '0')}s`;
}

const plural = (n: number, unit: string) => `${n} ${unit}${n === 1 ? '' : 's'} ago`;
const monthDay = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', timeZone: 'UTC' });
const monthDayYear = new Intl.DateTimeFormat('en-US', {
  month: 'short',
  day: 'numeric',
  year: 'numeric',
  timeZone: 'UTC',
});

/** "just now", "2 hours ago", "yesterday", "Mar 27, 2029"; nothing for an unreadable time. */
export function relativeTime(time: string | number, now: number): string {
  const at = typeof time === 'number' ? time : Date.parse(time);
  if (!Number.isFinite(at)) return '';
  const age = Math.max(0, now - at);
  if (age < MINUTE) return 'just now';
  if (age < HOUR) return plural(Math.floor(age / MINUTE), 'minute');
  if (age < DAY) return plural(Math.floor(age / HOUR), 'hour');
  const days = Math.floor(age / DAY);
  if (days === 1) return 'yesterday';
  if (days < 7) return `${days} days ago`;
  if (days < 35) return plural(Math.floor(days / 7), 'week');
  return (days > 365 ? monthDayYear : monthDay).format(at);
}

export const isRunning = (step: StatusAck): boolean => step.phase === 'executing' || step.phase === 'reviewing';

/** The steps a trail counts: everything but pending approvals. */
export const countedSteps = (steps: readonly StatusAck[]): StatusAck[] =>
  steps.filter((step) => !isPendingApproval(step));

/** A step's own time: live while it runs with a start, else as recorded. */
export function stepDuration(step: StatusAck, now: number): number | undefined {
  if (isRunning(step) && step.startedAt !== undefined) return Math.max(0, now - step.startedAt);
  return step.durationMs;
}

/** The time of the counted steps: recorded durations plus the live time of running steps. */
export function trailDuration(steps: readonly StatusAck[], now: number): number {
  return countedSteps(steps).reduce((sum, step) => {
    const recorded = step.durationMs ?? 0;
    const live = isRunning(step) && step.startedAt !== undefined ? Math.max(0, now - step.startedAt) : 0;
    return sum + recorded + live;
  }, 0);
}

/** Whether a status line is drawn; the step trail already tells delegations and ends. */
export function statusLineShown(message: ChatMessage): boolean {
  const text = message.content.trim();
  const lower = text.toLowerCase();
  if (lower.startsWith('delegated to ') || /\bdelegated$/.test(lower)) return false;
  if (!message.botAck && (/\bfinished$/.test(lower) || /—\s*finished$/.test(lower))) return false;
  return true;
}

const WORD = "([A-Za-z0-9_'-]+)";
const lineNamePatterns = [
  new RegExp(`${WORD}\\s*[—–-]+\\s*(?:finished|failed|completed|done)\\b`, 'i'),
  new RegExp(`\\b[Dd]elegat\\w*\\s+to\\s+${WORD}`),
  new RegExp(`^\\s*${WORD}\\s+(?:finished|failed|delegated|complete)`, 'i'),
  new RegExp(`received from\\s+${WORD}`, 'i'),
  new RegExp(`\\b[Aa]sking\\s+${WORD}\\s+for\\b`),
  new RegExp(`^\\s*${WORD}\\s+spawned\\b`, 'i'),
];
// Step rows use the same patterns without the dash and "spawned" forms.
const stepNamePatterns = lineNamePatterns.slice(1, 5);

function namedIn(text: string, patterns: readonly RegExp[]): string | null {
  for (const pattern of patterns) {
    const name = pattern.exec(text)?.[1];
    if (name) return name;
  }
  return null;
}

/** The companion a status line names, in lower case, or null. */
export const statusLineCompanion = (text: string): string | null =>
  namedIn(text, lineNamePatterns)?.toLowerCase() ?? null;

/** The companion a step's text names, in lower case, or null. */
export const stepCompanion = (text: string): string | null => namedIn(text, stepNamePatterns)?.toLowerCase() ?? null;

/** The text of a running step in the activity line: at most 40 characters, first letter up. */
export function shortStepText(text: string): string {
  let out = text.trim();
  if (out.length > 40) {
    const cut = out.slice(0, 39);
    const lastSpace = cut.lastIndexOf(' ');
    const whole = out.charAt(39) === ' ' || lastSpace <= 0 ? cut : cut.slice(0, lastSpace);
    out = `${whole.trimEnd()}…`;
  }
  return out.charAt(0).toUpperCase() + out.slice(1);
}

export interface PhaseInputs {
  readonly steps: readonly StatusAck[];
  readonly streaming: boolean;
  readonly thinking: boolean;
  /** The voice turn's state when the voice companion is this one, else null. */
  readonly voice: 'speaking' | 'listening' | 'thinking' | null;
}

/** What the turn is doing, first match wins; null when nothing is. */
export function activityPhase({ steps, streaming, thinking, voice }: PhaseInputs): string | null {
  if (steps.some(isPendingApproval)) return 'Waiting for your approval…';
  if (voice === 'speaking') return 'Speaking…';
  if (voice === 'listening') return 'Listening…';
  const running = steps.find(isRunning);
  if (running) {
    const text = running.text.trim() ? shortStepText(running.text) : 'Running tools';
    return text.endsWith('…') ? text : `${text}…`;
  }
  if (streaming) return 'Responding…';
  if (thinking || voice === 'thinking') return 'Thinking…';
  return null;
}

/** "m:ss" */
export function formatElapsed(ms: number): string {
  const seconds = Math.max(0, Math.floor(ms / SECOND));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

const sourceLabels: Readonly<Record<string, string>> = {
  widget_swap: 'Widget config',
  config_popup: 'Config request',
  companion_config: 'Companion config',
  bot_config: 'Bot config',
  dashboard_config: 'Dashboard config',
  canvas_config: 'Canvas config',
  topology_config: 'Configuration',
  Configuration: 'Configuration',
  automation: 'Automation',
};

/** The badge text of a user message's configuration source. */
export const sourceLabel = (message: ChatMessage): string | undefined =>
  message.configSourceLabel ??
  (message.configSource ? (sourceLabels[message.configSource] ?? message.configSource) : undefined);
