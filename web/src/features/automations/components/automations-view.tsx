// The automations view: the user's recurring tasks, found by search, run,
// paused, deleted after a typed confirmation, and opened in the editor.
import { HelpCircle, Plus, Search } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { Button, TextInput } from '../../../components/ui';
import { userMessage } from '../../../lib/cloud/api-error';
import { useReportFocus } from '../../../lib/cloud/report-focus';
import { systemClock, type Clock } from '../../../lib/clock';
import { palette, shadows, surfaces } from '../../../lib/kit';
import { useCompanions } from '../api/companions';
import { useInboundWebhooks } from '../api/inbound-webhooks';
import { useDeleteTask, usePauseTask, useResumeTask, useRunTaskNow, useTasks } from '../api/recurring-tasks';
import type { RecurringTask } from '../../../lib/cloud/recurring-tasks';
import { automationsFocusPath, matchingTasks } from '../hooks/search';
import { AutomationCard } from './automation-card';
import { AutomationDeleteDialog } from './automation-delete-dialog';
import { AutomationEditorModal, machineTimezone } from './automation-editor-modal';

export function AutomationsView({ clock = systemClock }: { readonly clock?: Clock }) {
  const [timezone] = useState(machineTimezone);
  const [editorOpen, setEditorOpen] = useState(false);
  const [editing, setEditing] = useState<RecurringTask | null>(null);
  const [deleting, setDeleting] = useState<RecurringTask | null>(null);
  const [helpOpen, setHelpOpen] = useState(false);
  const [search, setSearch] = useState('');

  const tasks = useTasks();
  const companions = useCompanions();
  const webhooks = useInboundWebhooks();
  const pause = usePauseTask();
  const resume = useResumeTask();
  const runNow = useRunTaskNow();
  const remove = useDeleteTask();

  useReportFocus(automationsFocusPath(editorOpen, editing));

  const companionNames = useMemo(
    () => new Map((companions.data ?? []).map((helper) => [helper.id, helper.name])),
    [companions.data],
  );
  const webhookNames = useMemo(
    () => new Map((webhooks.data ?? []).map((hook) => [hook.id, hook.name])),
    [webhooks.data],
  );
  const all = tasks.data ?? [];
  const shown = matchingTasks(all, search, companionNames, webhookNames);

  const openEditor = (task: RecurringTask | null) => {
    setEditing(task);
    setEditorOpen(true);
  };
  const closeEditor = () => {
    setEditorOpen(false);
    setEditing(null);
  };

  return (
    <div className="flex h-full flex-col gap-6 overflow-y-auto p-8 [scrollbar-width:thin]">
      <header className="flex items-start gap-3">
        <div className="flex flex-1 flex-col gap-1">
          <h1 className="text-xl font-semibold" style={{ color: palette.heading }}>
            Automations
          </h1>
          <p className="text-sm" style={{ color: palette.muted }}>
            {`Schedule recurring tasks for your agents. Timezone: ${timezone}`}
          </p>
        </div>
        <HelpButton open={helpOpen} setOpen={setHelpOpen} />
      </header>
      {all.length > 0 && (
        <div className="flex items-center gap-3">
          <Button onClick={() => openEditor(null)}>
            <Plus size={15} aria-hidden /> Create Automation
          </Button>
          <div className="relative flex-1">
            <Search
              size={14}
              className="absolute top-1/2 left-3 -translate-y-1/2"
              style={{ color: palette.muted }}
              aria-hidden
            />
            <TextInput
              label="Search automations"
              placeholder="Search by name, companion, schedule, or webhook..."
              value={search}
              onChange={(event) => setSearch(event.target.value)}
              className="rounded-[var(--r-sm)] border py-2 pr-3 pl-9 text-sm"
              style={{ background: 'var(--panel-2)', borderColor: palette.border2 }}
            />
          </div>
        </div>
      )}
      {tasks.isError ? (
        <p role="alert" className="text-sm" style={{ color: palette.red }}>
          {userMessage(tasks.error)}
        </p>
      ) : tasks.isSuccess && all.length === 0 && !editorOpen ? (
        <div className="flex flex-col items-center gap-2 py-16 text-center">
          <h2 className="text-base font-semibold" style={{ color: palette.heading }}>
            No automations yet
          </h2>
          <p className="text-sm" style={{ color: palette.muted }}>
            Schedule recurring tasks for your companions to run automatically.
          </p>
          <Button className="mt-2" onClick={() => openEditor(null)}>
            <Plus size={15} aria-hidden /> Create Automation
          </Button>
        </div>
      ) : all.length > 0 && shown.length === 0 ? (
        <p className="text-sm" style={{ color: palette.muted }}>
          {`No automations match "${search}"`}
        </p>
      ) : null}
      <div className="flex flex-col gap-2">
        {shown.map((task) => (
          <AutomationCard
            key={task.id}
            task={task}
            clock={clock}
            onOpen={() => openEditor(task)}
            onRunNow={() => {
              if (!runNow.isPending) runNow.mutate(task.id);
            }}
            onToggle={() => (task.status === 'active' ? pause.mutate(task.id) : resume.mutate(task.id))}
            onDelete={() => setDeleting(task)}
          />
        ))}
      </div>
      <AutomationEditorModal open={editorOpen} task={editing} clock={clock} timezone={timezone} onClose={closeEditor} />
      {deleting && (
        <AutomationDeleteDialog
          name={deleting.name}
          onConfirm={() => remove.mutate(deleting.id)}
          onClose={() => setDeleting(null)}
        />
      )}
    </div>
  );
}

function HelpButton({ open, setOpen }: { readonly open: boolean; readonly setOpen: (open: boolean) => void }) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) setOpen(false);
    };
    window.addEventListener('mousedown', onPress);
    return () => window.removeEventListener('mousedown', onPress);
  }, [open, setOpen]);
  return (
    <div ref={box} className="relative">
      <button
        type="button"
        aria-label="How Automations Work"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
        className="flex h-8 w-8 items-center justify-center rounded hover:bg-white/10"
        style={{ color: palette.secondary }}
      >
        <HelpCircle size={16} aria-hidden />
      </button>
      {open && (
        <div
          role="note"
          aria-label="How Automations Work"
          className="absolute top-full right-0 z-30 mt-1 flex w-80 flex-col gap-2 rounded-[10px] p-4 text-xs"
          style={{
            background: surfaces.dropdown.background,
            boxShadow: shadows.dropdown,
            border: `1px solid ${palette.border2}`,
            color: palette.body,
          }}
        >
          <strong style={{ color: palette.heading }}>How Automations Work</strong>
          <p>
            Automations run tasks on a schedule or when triggered by a webhook. Your companions execute the prompt
            automatically.
          </p>
          <p>
            <strong>Schedule:</strong> Set a time and repeat interval — daily, weekly, monthly
          </p>
          <p>
            <strong>Webhook:</strong> Triggered when external services send data to your unique URL
          </p>
          <p>
            <strong>Assign:</strong> Choose which companion runs the task — Olvy or any specialist
          </p>
          <p style={{ color: palette.muted }}>
            Tip: Use webhooks to connect external services like Stripe, GitHub, or your own apps.
          </p>
        </div>
      )}
    </div>
  );
}
