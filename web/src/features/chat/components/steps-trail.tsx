// The steps of a turn: the trail filed with a reply, and the live steps of
// the turn in progress, with the approvals it waits for answered inline.
import { X } from 'lucide-react';
import { useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { StageGlyph, StageInkFilters, stageInkFilter } from '../../../components/stage-glyph';
import { systemClock, type Clock } from '../../../lib/clock';
import { palette, fonts } from '../../../lib/kit';
import { PROCESS_STAGES } from '../../../lib/work-stages/process-stages';
import { isPendingApproval, useChatStore, type StatusAck } from '../../../stores/chat-store';
import { accentOfAgent } from '../../../stores/orb-themes';
import { useStageStore } from '../../../stores/work-stores';
import { answerInline } from '../api/feed-actions';
import {
  countedSteps,
  formatDuration,
  isRunning,
  stepCompanion,
  stepDuration,
  trailDuration,
} from '../hooks/feed-rules';
import { useNow } from '../hooks/feed-timing';

export const companionAccent = (slug: string): string => (slug === 'olvy' ? palette.accent : accentOfAgent(slug));

function rowColor(step: StatusAck): string {
  if (step.phase === 'failed') return palette.red;
  const named = stepCompanion(step.text);
  if (named) return companionAccent(named);
  return step.color ?? companionAccent(step.agentSlug);
}

function ApprovalRow({ step }: { readonly step: StatusAck }) {
  const approval = step.approval!;
  const [sending, setSending] = useState(false);
  const answer = (approve: boolean) => {
    setSending(true);
    void answerInline(approval.approvalId, approve).finally(() => setSending(false));
  };
  return (
    <li
      className="feed-step-in flex items-center gap-2 py-0.5"
      data-step-id={step.id}
      data-approval-id={approval.approvalId}
    >
      <span
        className="feed-pulse inline-block h-1.5 w-1.5 rounded-full"
        style={{ background: palette.amber }}
        aria-hidden="true"
      />
      <span className="text-[10px] uppercase" style={{ color: palette.amber }}>
        approve
      </span>
      <span
        className="chat-step-text flex-1 text-[11px]"
        style={{ color: approval.danger ? palette.red : palette.body }}
      >
        {approval.askText}
      </span>
      <button
        type="button"
        className="cursor-pointer rounded px-1.5 text-[10px] disabled:opacity-50"
        style={{ color: palette.green, border: `1px solid ${palette.border2}` }}
        disabled={sending}
        onClick={() => answer(true)}
      >
        Approve
      </button>
      <button
        type="button"
        className="cursor-pointer rounded px-1.5 text-[10px] disabled:opacity-50"
        style={{ color: palette.muted, border: `1px solid ${palette.border2}` }}
        disabled={sending}
        onClick={() => answer(false)}
      >
        Deny
      </button>
    </li>
  );
}

function StepMarker({ step, color }: { readonly step: StatusAck; readonly color: string }) {
  if (step.phase === 'failed') return <X size={10} color={palette.red} aria-label="failed" />;
  if (/delegat/i.test(step.text) && !isRunning(step)) return <span style={{ color, fontSize: 10 }}>→</span>;
  if (isRunning(step))
    return <span className="feed-pulse inline-block h-1.5 w-1.5 rounded-full" style={{ background: color }} />;
  return <span className="inline-block h-1 w-1 rounded-full" style={{ background: palette.muted }} />;
}

function StepRow({ step, now }: { readonly step: StatusAck; readonly now: number }) {
  const [previewOpen, setPreviewOpen] = useState(false);
  const color = rowColor(step);
  const detail = step.detail && !step.text.includes(step.detail) ? step.detail : null;
  const duration = formatDuration(stepDuration(step, now));
  return (
    <li className="feed-step-in flex flex-col" data-step-id={step.id} data-phase={step.phase}>
      <div className="flex items-center gap-2">
        <span className="flex w-3 justify-center self-stretch" style={{ borderLeft: `1px solid ${palette.border}` }}>
          <StepMarker step={step} color={color} />
        </span>
        <span
          className="chat-step-text text-[11px]"
          style={{ color: step.phase === 'failed' ? palette.red : palette.body }}
        >
          {step.text}
        </span>
        {detail && (
          <span className="truncate text-[10px]" style={{ color: palette.muted }}>
            {detail}
          </span>
        )}
        {duration && (
          <span className="chat-step-duration text-[10px] tabular-nums" style={{ color: palette.muted }}>
            {duration}
          </span>
        )}
        {step.phase === 'failed' && (
          <span className="rounded px-1 text-[9px]" style={{ color: palette.red, border: `1px solid ${palette.red}` }}>
            failed
          </span>
        )}
        {step.resultPreview && (
          <button
            type="button"
            className="cursor-pointer text-[10px] underline"
            style={{ color: palette.muted }}
            aria-expanded={previewOpen}
            onClick={() => setPreviewOpen((open) => !open)}
          >
            {previewOpen ? 'Hide result' : 'Result'}
          </button>
        )}
      </div>
      {previewOpen && step.resultPreview && (
        <pre
          className="ml-5 mt-1 max-h-40 overflow-auto rounded p-2 text-[10px] whitespace-pre-wrap"
          style={{ fontFamily: fonts.mono, background: palette.surface, color: palette.secondary }}
        >
          {step.resultPreview}
        </pre>
      )}
    </li>
  );
}

function StageHeader() {
  const index = useStageStore((state) => state.stage);
  const stage = index === null ? undefined : PROCESS_STAGES[index];
  if (!stage) return null;
  return (
    <>
      <StageInkFilters />
      <span style={{ display: 'inline-flex', filter: stageInkFilter(stage.key) }}>
        <StageGlyph state={stage.glyph} size={20} theme="dark" />
      </span>
      <span className="text-[10px] font-semibold uppercase" style={{ color: stage.color }}>
        {stage.name}
      </span>
    </>
  );
}

interface StepsTrailProps {
  readonly steps: readonly StatusAck[];
  readonly openAtStart?: boolean;
  /** The live list of the turn in progress: the work stage leads its header. */
  readonly live?: boolean;
  readonly accent?: string;
  readonly clock?: Clock;
}

export function StepsTrail({
  steps,
  openAtStart = true,
  live = false,
  accent = palette.accent,
  clock = systemClock,
}: StepsTrailProps) {
  const [open, setOpen] = useState(openAtStart);
  const stageSet = useStageStore((state) => state.stage !== null);
  const anyRunning = steps.some((step) => isRunning(step) && step.startedAt !== undefined);
  const now = useNow(clock, anyRunning);
  if (steps.length === 0) return null;
  const counted = countedSteps(steps);
  const duration = trailDuration(steps, now);
  const failed = counted.filter((step) => step.phase === 'failed').length;
  const running = counted.some(isRunning);
  const lastRunning = [...counted].reverse().find(isRunning);
  const shown = open || steps.some(isPendingApproval);
  return (
    <div className="chat-steps flex flex-col gap-1" data-live={live || undefined}>
      <button
        type="button"
        className="flex cursor-pointer items-center gap-2 text-left text-[10px]"
        style={{ color: palette.muted }}
        aria-label={shown ? 'Hide the steps' : 'Show the steps'}
        aria-expanded={shown}
        onClick={() => setOpen(!open)}
      >
        {live && stageSet ? (
          <StageHeader />
        ) : (
          <>
            <span className="inline-block h-px w-3" style={{ background: accent }} />
            <span className="uppercase">{running ? 'working' : 'actions'}</span>
          </>
        )}
        <span className="chat-steps-summary">
          {counted.length} {counted.length === 1 ? 'step' : 'steps'}
          {duration > 0 && ` · ${formatDuration(duration)}`}
        </span>
        {failed > 0 && (
          <span className="rounded px-1 text-[9px]" style={{ color: palette.red, border: `1px solid ${palette.red}` }}>
            {failed} failed
          </span>
        )}
        {!shown && lastRunning && (
          <span className="truncate">
            · {lastRunning.text}
            {lastRunning.detail ? ` ${lastRunning.detail}` : ''}
          </span>
        )}
      </button>
      {shown && (
        <ul className="flex flex-col gap-0.5" aria-label={live ? 'Live steps' : 'Steps'}>
          {steps.map((step) =>
            isPendingApproval(step) ? (
              <ApprovalRow key={step.id} step={step} />
            ) : (
              <StepRow key={step.id} step={step} now={now} />
            ),
          )}
        </ul>
      )}
    </div>
  );
}

/** The slug's current steps, approvals included. */
export function LiveSteps({ slug, clock }: { readonly slug: string; readonly clock?: Clock }) {
  const steps = useChatStore(useShallow((state) => state.statusAcks.filter((ack) => ack.agentSlug === slug)));
  return <StepsTrail steps={steps} live accent={companionAccent(slug)} {...(clock ? { clock } : {})} />;
}
