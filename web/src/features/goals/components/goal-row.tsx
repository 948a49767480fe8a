// One goal: its title and progress word, the slider, and what the assistant
// would start with (or, for a goal from onboarding, the set-up it needs).
import { Check, Folder, Link2, Monitor, X } from 'lucide-react';
import type { ReactNode } from 'react';
import { fonts, palette, withAlpha } from '../../../lib/kit';
import { useGoalsStore } from '../api/goals-store';
import { progressWord, type Goal } from '../hooks/goal-rules';
import { ProgressSlider } from './progress-slider';

const smallCaps = { fontFamily: fonts.mono, fontSize: 9, letterSpacing: '0.14em', textTransform: 'uppercase' } as const;

function Working({ text }: { readonly text: string }) {
  return (
    <p className="flex items-center gap-2" style={{ fontSize: 11, color: palette.muted }}>
      <span
        aria-hidden
        className="goal-pulse inline-block h-1.5 w-1.5 rounded-full"
        style={{ background: palette.warm }}
      />
      {text}
    </p>
  );
}

function Pill({ label, onClick, children }: { label: string; onClick: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      aria-label={label}
      onClick={onClick}
      className="shrink-0 rounded-full px-2 py-0.5 font-semibold"
      style={{
        fontSize: 10,
        color: palette.warm,
        border: `1px solid ${withAlpha(palette.warm, 0.45)}`,
        background: withAlpha(palette.warm, 0.1),
      }}
    >
      {children}
    </button>
  );
}

function Finished({ label, text }: { label: string; text: string }) {
  return (
    <span
      aria-label={label}
      className="flex shrink-0 items-center gap-1"
      style={{ fontSize: 10, color: palette.secondary }}
    >
      <Check size={11} aria-hidden style={{ color: palette.warm }} />
      {text}
    </span>
  );
}

function BlockTitle({ children }: { children: string }) {
  return (
    <p style={{ ...smallCaps, color: palette.muted }} className="mb-1">
      {children}
    </p>
  );
}

function Suggestions({ goal }: { readonly goal: Goal }) {
  const startSuggestion = useGoalsStore((state) => state.startSuggestion);
  const suggestAgain = useGoalsStore((state) => state.suggestAgain);
  if (goal.pending || goal.suggesting) return <Working text="Looking at where I'd start…" />;
  if (goal.suggestedAt === null && goal.suggestions.length === 0) return null;
  if (goal.suggestions.length === 0) {
    return (
      <p className="flex items-center gap-2" style={{ fontSize: 11, color: palette.muted }}>
        Nothing I can start on yet.
        <button
          type="button"
          className="underline"
          style={{ color: palette.warm }}
          onClick={() => void suggestAgain(goal.id)}
        >
          Ask again
        </button>
      </p>
    );
  }
  return (
    <div>
      <BlockTitle>Where I'd start</BlockTitle>
      <ul className="flex flex-col gap-1">
        {goal.suggestions.map((suggestion, index) => (
          <li
            key={`${index}-${suggestion.task}`}
            title={suggestion.why ? `${suggestion.task} — ${suggestion.why}` : suggestion.task}
            className="flex items-center justify-between gap-2"
            style={{ fontSize: 12, color: palette.body }}
          >
            <span className="min-w-0 truncate">{suggestion.task}</span>
            {suggestion.started_at ? (
              <Finished label={`Started: ${suggestion.task}`} text="Started" />
            ) : (
              <Pill label={`Start: ${suggestion.task}`} onClick={() => void startSuggestion(goal.id, index)}>
                Start
              </Pill>
            )}
          </li>
        ))}
      </ul>
    </div>
  );
}

function RecIcon({ kind }: { readonly kind: string }) {
  const Icon = kind === 'composio' ? Link2 : kind === 'machine' ? Monitor : Folder;
  return <Icon size={12} aria-hidden data-kind={kind} style={{ color: palette.secondary }} />;
}

function SetupRecs({ goal }: { readonly goal: Goal }) {
  const startRec = useGoalsStore((state) => state.startRec);
  if (goal.setupRecsAt === null && goal.setupRecs.length === 0) return <Working text="Setting up what you'll need…" />;
  if (goal.setupRecs.length === 0) return null;
  return (
    <div>
      <BlockTitle>What this goal needs</BlockTitle>
      <ul className="flex flex-col gap-1">
        {goal.setupRecs.map((rec, index) => (
          <li
            key={`${index}-${rec.label}`}
            title={rec.label}
            className="flex items-center gap-2"
            style={{ fontSize: 12, color: palette.body }}
          >
            <RecIcon kind={rec.kind} />
            <span className="min-w-0 flex-1 truncate">{rec.label}</span>
            {rec.done_at ? (
              <Finished label={`Done: ${rec.label}`} text="Done" />
            ) : (
              <Pill label={rec.label} onClick={() => void startRec(goal.id, index)}>
                {rec.kind === 'composio' ? 'Connect' : 'Set up'}
              </Pill>
            )}
          </li>
        ))}
      </ul>
    </div>
  );
}

export function GoalRow({ goal }: { readonly goal: Goal }) {
  const setProgress = useGoalsStore((state) => state.setProgress);
  const remove = useGoalsStore((state) => state.remove);
  const done = goal.progress >= 100;
  return (
    <li
      className="goal-row flex flex-col gap-2 rounded-md px-2.5 py-2"
      data-goal-id={goal.id}
      style={{ background: palette.surface, border: `1px solid ${palette.border}` }}
    >
      <div className="flex items-center gap-2">
        <span className="min-w-0 flex-1 truncate" style={{ fontSize: 13, fontWeight: 500, color: palette.heading }}>
          {goal.title}
        </span>
        <span
          title={`${goal.progress}%`}
          style={{
            ...smallCaps,
            color: done ? palette.warm : palette.muted,
            textShadow: done ? `0 0 8px ${palette.accentGlow}` : undefined,
          }}
        >
          {progressWord(goal.progress)}
        </span>
        <button
          type="button"
          aria-label={`Remove goal: ${goal.title}`}
          className="goal-remove rounded p-0.5"
          style={{ color: palette.muted }}
          onClick={() => void remove(goal.id)}
        >
          <X size={12} aria-hidden />
        </button>
      </div>
      <ProgressSlider title={goal.title} value={goal.progress} onChange={(value) => setProgress(goal.id, value)} />
      {goal.fromOnboarding ? <SetupRecs goal={goal} /> : <Suggestions goal={goal} />}
    </li>
  );
}
