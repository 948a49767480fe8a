// "Activity": what the helpers are doing right now, from the activity log.
import { Activity, BookOpen, Brain, CalendarDays, Coins, FileText, Plug, Repeat, Sparkles } from 'lucide-react';
import { useMemo } from 'react';
import { StageGlyph } from '../../../components/stage-glyph';
import { palette } from '../../../lib/kit';
import { PROCESS_STAGES } from '../../../lib/work-stages/process-stages';
import { useStageDerivation } from '../../../lib/work-stages/stage-derivation';
import { useWorkerActivity, waitingCaption } from '../../../lib/work-stages/worker-diff';
import { useSwarmStore } from '../../../stores/swarm-store';
import { useActivityLogStore, type ActivityEntry } from '../../../stores/work-stores';
import { helperLines, lineKind, waitingHelpers, type LineKind } from '../hooks/activity-lines';
import { ConsoleSection } from './console-section';

const KIND_ICONS = {
  memory: Brain,
  made: Sparkles,
  indexed: BookOpen,
  app: Plug,
  routine: Repeat,
  calendar: CalendarDays,
  credits: Coins,
  note: FileText,
} as const satisfies Record<LineKind, unknown>;

function Line({ entry, newest }: { readonly entry: ActivityEntry; readonly newest: boolean }) {
  const stage = entry.stage === null ? undefined : PROCESS_STAGES[entry.stage];
  const Icon = KIND_ICONS[lineKind(entry.verb)];
  const verbColour = stage?.color ?? (newest ? palette.heading : palette.secondary);
  return (
    <li className="flex items-start gap-2" style={{ fontSize: 12, color: palette.secondary }}>
      <span className="mt-px flex h-5 w-5 shrink-0 items-center justify-center">
        {stage ? (
          <span style={{ filter: newest ? `drop-shadow(0 0 6px ${stage.color})` : undefined, color: stage.color }}>
            <StageGlyph state={stage.glyph} size={20} speed={newest ? 1 : 0.35} label={stage.name} />
          </span>
        ) : (
          <Icon size={13} aria-hidden data-kind={lineKind(entry.verb)} />
        )}
      </span>
      <span className="min-w-0">
        <b style={{ color: verbColour, fontWeight: 600 }}>{entry.verb}</b> {entry.text}
      </span>
    </li>
  );
}

function Waiting({ count }: { readonly count: number }) {
  return (
    <p className="flex items-center gap-2" style={{ fontSize: 11, color: palette.muted }}>
      {waitingCaption(count)}
    </p>
  );
}

export function ActivitySection({ accent }: { readonly accent: string }) {
  // While shown, the stage follows the work and the helpers' comings and goings are logged.
  useStageDerivation();
  useWorkerActivity();
  const entries = useActivityLogStore((state) => state.entries);
  const lines = useMemo(() => helperLines(entries), [entries]);
  const waiting = useSwarmStore((state) => waitingHelpers(state.hiddenWorkerCount));
  return (
    <ConsoleSection title="Activity" Icon={Activity} accent={accent}>
      {lines.length === 0 ? (
        <p className="flex items-center gap-2" style={{ fontSize: 12, color: palette.muted }}>
          <span aria-hidden className="h-2 w-2 rounded-full" style={{ border: `1px solid ${palette.muted}` }} />
          {waiting > 0 ? waitingCaption(waiting) : 'No help out right now.'}
        </p>
      ) : (
        <>
          <ul aria-label="Helper activity" className="flex flex-col gap-1.5">
            {lines.map((entry, index) => (
              <Line key={entry.id} entry={entry} newest={index === lines.length - 1} />
            ))}
          </ul>
          {waiting > 0 && <Waiting count={waiting} />}
        </>
      )}
    </ConsoleSection>
  );
}
