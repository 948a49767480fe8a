// One automation: its state, what sets it off, and its own buttons, which never open it.
import { Check, Copy, Pause, Play, Trash2, Webhook, Zap, Rocket } from 'lucide-react';
import type { MouseEvent, ReactNode } from 'react';
import { useCopied } from '../../../lib/clipboard';
import type { Clock } from '../../../lib/clock';
import { inboundWebhookUrl } from '../../../lib/cloud/webhooks';
import { palette } from '../../../lib/kit';
import type { RecurringTask } from '../../../lib/cloud/recurring-tasks';

export function cardSubtitle(task: RecurringTask): string {
  const head = task.trigger_type === 'webhook' ? 'Webhook' : task.schedule_human_readable || task.schedule_cron || '';
  return typeof task.run_count === 'number' ? `${head} · ${task.run_count} runs` : head;
}

const stop = (action: () => void) => (event: MouseEvent) => {
  event.stopPropagation();
  action();
};

export function AutomationCard({
  task,
  clock,
  onOpen,
  onRunNow,
  onToggle,
  onDelete,
}: {
  readonly task: RecurringTask;
  readonly clock: Clock;
  readonly onOpen: () => void;
  readonly onRunNow: () => void;
  readonly onToggle: () => void;
  readonly onDelete: () => void;
}) {
  const active = task.status === 'active';
  const webhook = task.trigger_type === 'webhook';
  const copied = useCopied(clock);
  const Trigger = webhook ? Webhook : Zap;
  return (
    <div
      role="button"
      tabIndex={0}
      aria-label={task.name}
      onClick={onOpen}
      onKeyDown={(event) => {
        if (event.target === event.currentTarget && (event.key === 'Enter' || event.key === ' ')) {
          event.preventDefault();
          onOpen();
        }
      }}
      className="flex cursor-pointer items-center gap-3 rounded-[12px] p-4 transition-[filter] hover:brightness-125"
      style={{ border: `1px solid ${palette.border}`, background: palette.surface }}
    >
      <Trigger size={18} className="shrink-0" style={{ color: palette.accent }} aria-hidden />
      <div className="flex min-w-0 flex-1 flex-col gap-0.5">
        <div className="flex items-center gap-2">
          <span className="truncate text-sm font-semibold" style={{ color: palette.heading }}>
            {task.name}
          </span>
          <span
            className="flex items-center gap-1 rounded px-1.5 py-0.5 text-[10px] font-semibold uppercase"
            style={{ color: active ? palette.green : palette.amber, border: `1px solid currentColor` }}
          >
            {active ? <Check size={10} aria-hidden /> : <Pause size={10} aria-hidden />}
            {task.status}
          </span>
        </div>
        <span className="truncate text-xs" style={{ color: palette.muted }}>
          {cardSubtitle(task)}
        </span>
        {webhook && task.trigger_webhook_id && (
          <span className="flex items-center gap-1 font-mono text-[11px]" style={{ color: palette.secondary }}>
            {`.../incoming/${task.trigger_webhook_id.slice(0, 8)}...`}
            <CardButton
              title={copied.copied ? 'Copied!' : 'Copy the webhook address'}
              onClick={stop(() => copied.copy(inboundWebhookUrl(task.trigger_webhook_id ?? '')))}
            >
              {copied.copied ? <Check size={12} aria-hidden /> : <Copy size={12} aria-hidden />}
            </CardButton>
          </span>
        )}
      </div>
      <div className="flex shrink-0 items-center gap-1">
        {!webhook && (
          <CardButton title="Run now" onClick={stop(onRunNow)}>
            <Rocket size={14} aria-hidden />
          </CardButton>
        )}
        <CardButton title={active ? 'Pause' : 'Resume'} onClick={stop(onToggle)}>
          {active ? <Pause size={14} aria-hidden /> : <Play size={14} aria-hidden />}
        </CardButton>
        <CardButton title="Delete" onClick={stop(onDelete)}>
          <Trash2 size={14} aria-hidden />
        </CardButton>
      </div>
    </div>
  );
}

function CardButton({
  title,
  onClick,
  children,
}: {
  readonly title: string;
  readonly onClick: (event: MouseEvent) => void;
  readonly children: ReactNode;
}) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      onClick={onClick}
      onKeyDown={(event) => event.stopPropagation()}
      className="flex h-7 w-7 items-center justify-center rounded hover:bg-white/10"
      style={{ color: palette.secondary }}
    >
      {children}
    </button>
  );
}
