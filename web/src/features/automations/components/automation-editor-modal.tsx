// Creating or changing an automation: its prompt, who runs it, and its trigger
// (a schedule, or an inbound webhook saved first and linked).
import { CalendarDays, ChevronDown, Copy, Eye, EyeOff, HelpCircle, X } from 'lucide-react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { Button, Field, TextInput } from '../../../components/ui';
import { useCopied } from '../../../lib/clipboard';
import { systemClock, type Clock } from '../../../lib/clock';
import {
  initialWebhookAuth,
  NO_WEBHOOK_AUTH,
  webhookAuthConfig,
  type WebhookAuth,
} from '../../../lib/cloud/webhook-auth';
import { inboundWebhookUrl, type WebhookIntegration } from '../../../lib/cloud/webhooks';
import { isLeadHelper } from '../../../lib/cloud/helpers';
import { useDraggableModal } from '../../../lib/draggable-modal';
import { palette, shadows, surfaces } from '../../../lib/kit';
import { accentOfAgent } from '../../../stores/orb-themes';
import { useCompanions } from '../api/companions';
import { useInboundWebhooks, useSaveLinkedWebhook } from '../api/inbound-webhooks';
import { useCreateTask, useUpdateTask } from '../api/recurring-tasks';
import {
  buildSchedule,
  isPast,
  proposedRun,
  readSchedule,
  REPEAT_OPTIONS,
  WEEKDAYS,
  MONTHS,
  type Repeat,
} from '../hooks/schedule';
import type { RecurringTask } from '../../../lib/cloud/recurring-tasks';
import { RunDatePicker } from './run-date-picker';
import { TimeFields } from './time-fields';

export const MODAL_POSITION_KEY = 'olvy_automation_modal_pos';
const MODAL_WIDTH = 560;

export interface AutomationEditorProps {
  readonly open: boolean;
  readonly task: RecurringTask | null;
  readonly clock: Clock;
  readonly timezone: string;
  readonly onClose: () => void;
  readonly onSaved?: (task: RecurringTask) => void;
}

export const machineTimezone = () => Intl.DateTimeFormat().resolvedOptions().timeZone;

/** A new automation's editor, for the page's other surfaces that offer one. */
export function NewAutomationEditor({ onClose }: { readonly onClose: () => void }) {
  return <AutomationEditorModal open task={null} clock={systemClock} timezone={machineTimezone()} onClose={onClose} />;
}

/** Always mounted by its owner; loads its state afresh each time it opens or its task changes. */
export function AutomationEditorModal(props: AutomationEditorProps) {
  const webhooks = useInboundWebhooks();
  if (!props.open) return null;
  // A webhook-triggered task waits for the list its webhook is read from, so a save never makes a second webhook.
  const waiting = props.task?.trigger_type === 'webhook' && webhooks.isPending;
  return waiting ? null : <EditorPanel key={props.task?.id ?? 'new'} {...props} webhooks={webhooks.data ?? []} />;
}

interface WebhookState {
  readonly name: string;
  readonly description: string;
  readonly method: string;
  readonly auth: WebhookAuth;
  readonly responseMode: string;
  readonly linkedId: string | null;
}

function initialWebhook(task: RecurringTask | null, webhooks: readonly WebhookIntegration[]): WebhookState {
  const blank: WebhookState = {
    name: '',
    description: '',
    method: 'POST',
    auth: NO_WEBHOOK_AUTH,
    responseMode: 'immediate',
    linkedId: task?.trigger_webhook_id ?? null,
  };
  if (task?.trigger_type !== 'webhook') return blank;
  const hook = webhooks.find((item) => item.id === task.trigger_webhook_id);
  if (!hook) return blank;
  return {
    name: hook.name ?? '',
    description: hook.description ?? '',
    method: hook.http_method || 'POST',
    auth: initialWebhookAuth(hook.auth_config),
    responseMode: hook.response_mode || 'immediate',
    linkedId: hook.id,
  };
}

function initialSchedule(task: RecurringTask | null, now: number) {
  if (task === null) return { ...proposedRun(now), repeat: 'week' as Repeat };
  const read = readSchedule(task.schedule_cron, task.schedule_human_readable, task.next_run_at);
  return { date: read.date ?? new Date(now), hour: read.hour, minute: read.minute, repeat: read.repeat };
}

const dayButtonText = (date: Date) => `${WEEKDAYS[date.getDay()]}, ${MONTHS[date.getMonth()]} ${date.getDate()}`;

function EditorPanel({
  task,
  clock,
  timezone,
  onClose,
  onSaved,
  webhooks,
}: AutomationEditorProps & { readonly webhooks: readonly WebhookIntegration[] }) {
  const editing = task !== null;
  const [name, setName] = useState(task?.name ?? '');
  const [prompt, setPrompt] = useState(task?.prompt ?? '');
  const [trigger, setTrigger] = useState<'cron' | 'webhook'>(task?.trigger_type === 'webhook' ? 'webhook' : 'cron');
  const [target, setTarget] = useState<{ type: string; companionId: string | null }>(() =>
    task?.target_companion_id
      ? { type: 'specific_companion', companionId: task.target_companion_id }
      : { type: task?.target_agent_type || 'olvy', companionId: null },
  );
  const [schedule, setSchedule] = useState(() => initialSchedule(task, clock.now()));
  const [webhook, setWebhook] = useState(() => initialWebhook(task, webhooks));
  const [pickerOpen, setPickerOpen] = useState(false);
  const [repeatOpen, setRepeatOpen] = useState(false);
  const [helpOpen, setHelpOpen] = useState(false);
  const [busy, setBusy] = useState(false);

  const companions = useCompanions();
  const saveWebhook = useSaveLinkedWebhook();
  const createTask = useCreateTask();
  const updateTask = useUpdateTask();
  const { ref: panel, position, onDragStart } = useDraggableModal<HTMLDivElement>(MODAL_POSITION_KEY, MODAL_WIDTH);
  const copied = useCopied(clock);

  const chips = (companions.data ?? []).filter((helper) => helper.agent_type === 'companion' && !isLeadHelper(helper));
  const past = trigger === 'cron' && isPast(schedule.date, schedule.hour, schedule.minute, clock.now());
  const built = buildSchedule(schedule.date, schedule.hour, schedule.minute, schedule.repeat);
  const runWord = editing ? 'Next run' : 'First run';
  const problem =
    name.trim() === ''
      ? 'Name is required'
      : prompt.trim() === ''
        ? 'Prompt is required'
        : trigger === 'webhook' && webhook.name.trim() === ''
          ? 'Webhook name is required'
          : past
            ? 'Schedule must be in the future'
            : null;
  const setAuth = (change: Partial<WebhookAuth>) => setWebhook((was) => ({ ...was, auth: { ...was.auth, ...change } }));

  const save = async () => {
    if (problem !== null || busy) return;
    let linkedId = webhook.linkedId;
    if (trigger === 'webhook' && webhook.name.trim() !== '') {
      setBusy(true);
      const config = webhookAuthConfig(webhook.auth);
      try {
        linkedId = await saveWebhook.mutateAsync({
          id: webhook.linkedId,
          body: {
            name: webhook.name,
            description: webhook.description,
            direction: 'inbound',
            http_method: webhook.method,
            webhook_auth_type: webhook.auth.kind,
            ...(config !== undefined && { webhook_auth_config: config }),
            response_mode: webhook.responseMode,
          },
        });
      } catch {
        setBusy(false);
        return;
      }
      setBusy(false);
      setWebhook((was) => ({ ...was, linkedId }));
    }
    const body = {
      name,
      prompt,
      trigger_type: trigger,
      ...(trigger === 'webhook' && { trigger_webhook_id: linkedId }),
      target_agent_type: target.type,
      target_companion_id: target.companionId,
      timezone,
      ...(trigger === 'cron' && { schedule_cron: built.cron, schedule_human_readable: built.description }),
    };
    try {
      const saved = editing ? await updateTask.mutateAsync({ id: task.id, body }) : await createTask.mutateAsync(body);
      onSaved?.(saved);
      onClose();
    } catch {
      // The notice says it; the editor keeps what was typed.
    }
  };

  const saving = busy || createTask.isPending || updateTask.isPending;
  // Over the whole window, the conversation drawer included.
  return createPortal(
    <div className="fixed inset-0 z-[60]" style={{ background: surfaces.overlay.background }}>
      <div
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-label={editing ? 'Edit Automation' : 'New Automation'}
        className="absolute flex max-h-[85vh] flex-col rounded-[14px]"
        style={{
          left: position.x,
          top: position.y,
          width: MODAL_WIDTH,
          maxWidth: '95vw',
          background: surfaces.modal.background,
          border: `1px solid ${palette.border2}`,
          boxShadow: shadows.modal,
        }}
      >
        <header
          onMouseDown={onDragStart}
          className="flex cursor-move items-center gap-3 px-5 py-3"
          style={{ borderBottom: `1px solid ${palette.border}` }}
        >
          <h2 className="flex-1 text-[15px] font-semibold" style={{ color: palette.heading }}>
            {editing ? 'Edit Automation' : 'New Automation'}
          </h2>
          <IconButton label="Close" onClick={onClose}>
            <X size={16} aria-hidden />
          </IconButton>
        </header>
        <div className="flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto px-5 py-4">
          <Field label="Name" placeholder="Automation name" value={name} onChange={(e) => setName(e.target.value)} />
          <label className="flex flex-col gap-1.5 text-[13px] font-medium" style={{ color: palette.secondary }}>
            Prompt
            <textarea
              rows={3}
              placeholder="What should the agent do? (e.g., 'Pull this week's metrics and summarize trends')"
              value={prompt}
              onChange={(e) => setPrompt(e.target.value)}
              className="resize-none rounded-[var(--r-sm)] border px-3 py-2 text-sm font-normal"
              style={{ background: 'var(--panel-2)', borderColor: palette.border2, color: palette.heading }}
            />
          </label>
          <Group label="Assign to">
            <Chip
              label="Olvy"
              colour={accentOfAgent('olvy')}
              chosen={target.companionId === null}
              onClick={() => setTarget({ type: 'olvy', companionId: null })}
            />
            {chips.map((helper) => (
              <Chip
                key={helper.id}
                label={helper.name}
                colour={accentOfAgent(helper.name ? helper.name.toLowerCase() : helper.id)}
                chosen={target.companionId === helper.id}
                onClick={() => setTarget({ type: 'specific_companion', companionId: helper.id })}
              />
            ))}
          </Group>
          <Group label="Trigger">
            <Chip label="Schedule" chosen={trigger === 'cron'} onClick={() => setTrigger('cron')} />
            <Chip label="Webhook" chosen={trigger === 'webhook'} onClick={() => setTrigger('webhook')} />
            <div className="relative">
              <IconButton label="How Webhooks Work" onClick={() => setHelpOpen((was) => !was)}>
                <HelpCircle size={15} aria-hidden />
              </IconButton>
              {helpOpen && (
                <Popover title="How Webhooks Work">
                  <p>
                    When an external service sends data to your webhook URL, the assigned companion receives the data
                    and executes your prompt automatically.
                  </p>
                  <p>
                    Responses are processed in the background — the external service gets an instant 200 OK, and your
                    companion works on the task asynchronously.
                  </p>
                  <p>Copy the webhook URL after saving and paste it into the external service's webhook settings.</p>
                </Popover>
              )}
            </div>
          </Group>
          {trigger === 'webhook' ? (
            <div className="flex flex-col gap-3">
              <Field
                label="Webhook name"
                placeholder="Webhook name"
                value={webhook.name}
                onChange={(e) => setWebhook((was) => ({ ...was, name: e.target.value }))}
              />
              <Field
                label="Webhook description"
                placeholder="Description (optional)"
                value={webhook.description}
                onChange={(e) => setWebhook((was) => ({ ...was, description: e.target.value }))}
              />
              <Group label="Auth">
                {(['none', 'header', 'basic'] as const).map((kind) => (
                  <Chip
                    key={kind}
                    label={{ none: 'None', header: 'Header', basic: 'Basic' }[kind]}
                    chosen={webhook.auth.kind === kind}
                    onClick={() => setAuth({ kind })}
                  />
                ))}
              </Group>
              {webhook.auth.kind === 'basic' && (
                <div className="grid grid-cols-2 gap-3">
                  <Field
                    label="Username"
                    value={webhook.auth.username}
                    onChange={(e) => setAuth({ username: e.target.value })}
                  />
                  <Secret
                    label="Password"
                    value={webhook.auth.password}
                    onChange={(password) => setAuth({ password })}
                  />
                </div>
              )}
              {webhook.auth.kind === 'header' && (
                <div className="grid grid-cols-2 gap-3">
                  <TextInput
                    label="Key name"
                    placeholder="KEY_NAME"
                    value={webhook.auth.headerName}
                    onChange={(e) => setAuth({ headerName: e.target.value })}
                    className="rounded border px-3 py-2 text-sm"
                    style={{ background: 'var(--panel-2)', borderColor: palette.border2 }}
                  />
                  <Secret
                    label="Key value"
                    placeholder="Paste your key here"
                    value={webhook.auth.headerValue}
                    onChange={(headerValue) => setAuth({ headerValue })}
                  />
                </div>
              )}
              <div className="flex items-center gap-2 font-mono text-[12px]" style={{ color: palette.secondary }}>
                <span style={{ color: palette.accent }}>{webhook.method}</span>
                <span>{`.../incoming/${webhook.linkedId ? webhook.linkedId.slice(0, 8) : 'on-save'}`}</span>
                {webhook.linkedId && (
                  <IconButton
                    label={copied.copied ? 'Copied!' : 'Copy the webhook address'}
                    onClick={() => copied.copy(inboundWebhookUrl(webhook.linkedId ?? ''))}
                  >
                    <Copy size={13} aria-hidden />
                  </IconButton>
                )}
              </div>
            </div>
          ) : (
            <div className="flex flex-col gap-3">
              <Group label={runWord}>
                <div className="relative">
                  <button
                    type="button"
                    onClick={() => setPickerOpen((was) => !was)}
                    className="flex items-center gap-2 rounded border px-3 py-1.5 text-sm"
                    style={{ borderColor: palette.border2, color: palette.body }}
                  >
                    <CalendarDays size={14} aria-hidden />
                    {dayButtonText(schedule.date)}
                  </button>
                  {pickerOpen && (
                    <RunDatePicker
                      selected={schedule.date}
                      now={clock.now()}
                      onPick={(date) => setSchedule((was) => ({ ...was, date }))}
                      onClose={() => setPickerOpen(false)}
                    />
                  )}
                </div>
                <TimeFields
                  hour={schedule.hour}
                  minute={schedule.minute}
                  onChange={(time) => setSchedule((was) => ({ ...was, ...time }))}
                />
              </Group>
              <Group label="Repeat">
                <RepeatMenu
                  value={schedule.repeat}
                  open={repeatOpen}
                  setOpen={setRepeatOpen}
                  onChange={(repeat) => setSchedule((was) => ({ ...was, repeat }))}
                />
              </Group>
              <p className="flex items-center justify-between gap-3 text-xs" data-schedule-summary>
                <span style={{ color: past ? palette.amber : palette.body }}>
                  {past ? `${runWord} must be in the future` : built.description}
                </span>
                <span style={{ color: palette.muted }}>{timezone}</span>
              </p>
            </div>
          )}
        </div>
        <footer className="flex items-center gap-2 px-5 py-3" style={{ borderTop: `1px solid ${palette.border}` }}>
          <span className="flex-1 text-xs" style={{ color: palette.amber }}>
            {problem}
          </span>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={problem !== null || busy} busy={saving} onClick={() => void save()}>
            {editing ? 'Save Changes' : 'Create Automation'}
          </Button>
        </footer>
      </div>
    </div>,
    document.body,
  );
}

function RepeatMenu({
  value,
  open,
  setOpen,
  onChange,
}: {
  readonly value: Repeat;
  readonly open: boolean;
  readonly setOpen: (open: boolean) => void;
  readonly onChange: (repeat: Repeat) => void;
}) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) setOpen(false);
    };
    window.addEventListener('mousedown', onPress);
    return () => window.removeEventListener('mousedown', onPress);
  }, [open, setOpen]);
  const label = REPEAT_OPTIONS.find((option) => option.value === value)?.label ?? '';
  return (
    <div ref={box} className="relative">
      <button
        type="button"
        aria-haspopup="listbox"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
        className="flex items-center gap-2 rounded border px-3 py-1.5 text-sm"
        style={{ borderColor: palette.border2, color: palette.body }}
      >
        {label}
        <ChevronDown size={14} aria-hidden />
      </button>
      {open && (
        <ul
          role="listbox"
          aria-label="Repeat"
          className="absolute top-full left-0 z-30 mt-1 w-44 rounded-[10px] p-1"
          style={{
            background: surfaces.dropdown.background,
            boxShadow: shadows.dropdown,
            border: `1px solid ${palette.border2}`,
          }}
        >
          {REPEAT_OPTIONS.map((option) => (
            <li
              key={option.value}
              role="option"
              aria-selected={option.value === value}
              onClick={() => {
                onChange(option.value);
                setOpen(false);
              }}
              className="cursor-pointer rounded px-2 py-1.5 text-xs hover:bg-white/10"
              style={{ color: option.value === value ? palette.heading : palette.secondary }}
            >
              {option.label}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

function Group({ label, children }: { readonly label: string; readonly children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1.5">
      <span className="text-[13px] font-medium" style={{ color: palette.secondary }}>
        {label}
      </span>
      <div role="group" aria-label={label} className="flex flex-wrap items-center gap-1.5">
        {children}
      </div>
    </div>
  );
}

function Chip({
  label,
  chosen,
  colour = palette.accent,
  onClick,
}: {
  readonly label: string;
  readonly chosen: boolean;
  readonly colour?: string;
  readonly onClick: () => void;
}) {
  return (
    <button
      type="button"
      aria-pressed={chosen}
      onClick={onClick}
      className="flex items-center gap-1.5 rounded-full px-3 py-1 text-xs font-semibold"
      style={{
        color: chosen ? palette.heading : palette.secondary,
        border: `1px solid ${chosen ? colour : palette.border2}`,
        background: chosen ? `${colour}22` : 'transparent',
      }}
    >
      <span className="h-2 w-2 rounded-full" style={{ background: colour }} aria-hidden />
      {label}
    </button>
  );
}

function IconButton({
  label,
  onClick,
  children,
}: {
  readonly label: string;
  readonly onClick: () => void;
  readonly children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      onClick={onClick}
      className="flex h-7 w-7 items-center justify-center rounded hover:bg-white/10"
      style={{ color: palette.secondary }}
    >
      {children}
    </button>
  );
}

function Popover({ title, children }: { readonly title: string; readonly children: ReactNode }) {
  return (
    <div
      role="note"
      aria-label={title}
      className="absolute top-full right-0 z-30 mt-1 flex w-72 flex-col gap-2 rounded-[10px] p-3 text-xs"
      style={{
        background: surfaces.dropdown.background,
        boxShadow: shadows.dropdown,
        border: `1px solid ${palette.border2}`,
        color: palette.body,
      }}
    >
      <strong style={{ color: palette.heading }}>{title}</strong>
      {children}
    </div>
  );
}

function Secret({
  label,
  placeholder,
  value,
  onChange,
}: {
  readonly label: string;
  readonly placeholder?: string;
  readonly value: string;
  readonly onChange: (value: string) => void;
}) {
  const [shown, setShown] = useState(false);
  return (
    <div className="relative">
      <TextInput
        label={label}
        placeholder={placeholder ?? label}
        type={shown ? 'text' : 'password'}
        autoComplete="off"
        value={value}
        onChange={(e) => onChange(e.target.value)}
        className="rounded border px-3 py-2 pr-9 text-sm"
        style={{ background: 'var(--panel-2)', borderColor: palette.border2 }}
      />
      <button
        type="button"
        aria-label={shown ? `Hide ${label}` : `Show ${label}`}
        onClick={() => setShown((was) => !was)}
        className="absolute top-1/2 right-2 -translate-y-1/2"
        style={{ color: palette.muted }}
      >
        {shown ? <EyeOff size={14} aria-hidden /> : <Eye size={14} aria-hidden />}
      </button>
    </div>
  );
}
