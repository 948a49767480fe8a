// What the running turn is doing: the thinking dot and the one-line summary.
import { systemClock, type Clock } from '../../../lib/clock';
import { palette } from '../../../lib/kit';
import { useTurnActivity } from '../hooks/feed-timing';
import { companionAccent } from './steps-trail';

export function ThinkingDot({ color }: { readonly color: string }) {
  return (
    <span role="status" aria-label="Thinking" className="flex h-4 items-center px-1">
      <span className="feed-dot inline-block rounded-full" style={{ width: 8, height: 8, background: color }} />
    </span>
  );
}

export function TurnActivityLine({ slug, clock = systemClock }: { readonly slug: string; readonly clock?: Clock }) {
  const activity = useTurnActivity(slug, clock);
  const tasks =
    activity.runningTasks > 0
      ? `${activity.runningTasks} running ${activity.runningTasks === 1 ? 'task' : 'tasks'}`
      : '';
  const parts = [activity.elapsed, tasks, activity.phase ?? ''].filter((part) => part !== '');
  if (!activity.visible || parts.length === 0) return null;
  return (
    <p
      className="chat-activity flex items-center gap-2 text-[10px]"
      style={{ color: palette.muted }}
      aria-live="polite"
    >
      <span
        className="feed-pulse inline-block h-1.5 w-1.5 rounded-full"
        style={{ background: companionAccent(slug) }}
      />
      <span className="chat-activity-text">{parts.join(' · ')}</span>
    </p>
  );
}
