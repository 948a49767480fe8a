// The checklist card in the world's lower left (or its pill), with the helper
// bubble that points at it after the first run.
import { useQueryClient } from '@tanstack/react-query';
import { ArrowDownLeft, Check, ChevronRight, Clock3, ListChecks, Plug, Route, Sparkles, X } from 'lucide-react';
import { useEffect, useLayoutEffect, useRef, type ComponentType } from 'react';
import { worldGlass } from '../../../components/settings-kit';
import type { Clock } from '../../../lib/clock';
import { consoleContentRect, consoleGeometry, fonts, palette } from '../../../lib/kit';
import { requestNavigation } from '../../../lib/page/navigate';
import { useWindowWidth } from '../../../lib/page/window-width';
import { useGettingStartedStore } from '../../../stores/getting-started-store';
import { checklistKey, useChecklistChange } from '../api/checklist';
import { remainingText, shownSteps, type ChecklistRecord, type StepId } from '../hooks/checklist-rules';
import { ProgressRing } from './progress-ring';

export const OPEN_AUTOMATION_EDITOR_EVENT = 'olvy-open-automation-editor';
/** The helper bubble disarms by itself this long after it was armed. */
export const HELPER_BUBBLE_MS = 12_000;
const BOTTOM = 24;

const STEP_ICONS: Record<StepId, ComponentType<{ size?: number; 'aria-hidden'?: boolean }>> = {
  tour: Route,
  connect: Plug,
  first_automation: Clock3,
  first_task: Sparkles,
};

function runStep(id: StepId) {
  const store = useGettingStartedStore.getState();
  store.disarmHelper();
  if (id === 'tour') store.openOverlay('tour');
  else if (id === 'connect') requestNavigation({ nav: 'integrations' });
  else if (id === 'first_automation') window.dispatchEvent(new CustomEvent(OPEN_AUTOMATION_EDITOR_EVENT));
  else store.openOverlay('first_task');
}

/** Disarms the helper a fixed time after each arming. */
function useHelperTimeout(clock: Clock) {
  const armed = useGettingStartedStore((state) => state.helperArmed);
  useEffect(() => {
    if (!armed) return;
    const timer = clock.setTimeout(() => useGettingStartedStore.getState().disarmHelper(), HELPER_BUBBLE_MS);
    return () => clock.clearTimeout(timer);
  }, [armed, clock]);
  return armed;
}

export interface ChecklistCardProps {
  /** Null while hidden: loading, failed, put away, or the user not yet onboarded. */
  readonly record: ChecklistRecord | null;
  readonly fetching: boolean;
  readonly clock: Clock;
}

export function ChecklistCard({ record, fetching, clock }: ChecklistCardProps) {
  const change = useChecklistChange();
  const queryClient = useQueryClient();
  const width = useWindowWidth();
  const card = useRef<HTMLElement>(null);
  const armed = useHelperTimeout(clock);
  const shown = record !== null;
  const collapsed = record?.collapsed === true;

  // The console keeps room for the open card below it.
  useLayoutEffect(() => {
    const root = document.documentElement;
    const property = consoleGeometry.gettingStartedHeightProperty;
    const element = card.current;
    if (!shown || collapsed || !element) {
      root.style.setProperty(property, '0px');
      return;
    }
    const measure = () => root.style.setProperty(property, `${element.offsetHeight + BOTTOM}px`);
    measure();
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(measure) : null;
    observer?.observe(element);
    return () => {
      observer?.disconnect();
      root.style.setProperty(property, '0px');
    };
  }, [shown, collapsed]);

  if (record === null) return null;
  const steps = shownSteps(record);
  const done = steps.filter((step) => step.done).length;
  const left = steps.length - done;
  const allDone = left === 0;
  const busy = fetching || (change.isPending && change.variables?.kind === 'complete');
  const rect = consoleContentRect(width);
  const disarm = () => useGettingStartedStore.getState().disarmHelper();
  const setCollapsed = (value: boolean) => {
    disarm();
    queryClient.setQueryData(checklistKey, { ...record, collapsed: value });
    change.mutate({ kind: 'collapse', collapsed: value });
  };
  const putAway = () => {
    disarm();
    queryClient.setQueryData(checklistKey, { ...record, dismissed_at: new Date(clock.now()).toISOString() });
    change.mutate(
      { kind: 'dismiss' },
      { onError: () => void queryClient.invalidateQueries({ queryKey: checklistKey }) },
    );
  };
  const away = allDone && (
    <button
      type="button"
      aria-label="Put this away"
      title="Put this away"
      onClick={putAway}
      className="flex size-6 items-center justify-center rounded-full hover:bg-white/10"
      style={{ color: palette.muted }}
    >
      <X size={13} aria-hidden />
    </button>
  );
  const place = { left: rect.left, width: rect.width, bottom: BOTTOM, zIndex: 26 } as const;

  if (collapsed) {
    return (
      <section
        ref={card}
        aria-label="Getting started"
        data-walkthrough-id="getting-started"
        className="fixed flex items-center gap-2 py-1.5 pr-2 pl-1.5"
        style={{ ...worldGlass, ...place, borderRadius: 999 }}
      >
        <button
          type="button"
          aria-label="Open getting started"
          onClick={() => setCollapsed(false)}
          className="flex min-w-0 flex-1 items-center gap-2 text-left"
        >
          <ProgressRing total={steps.length} done={done} size="small" />
          <span style={{ fontSize: 12.5, fontWeight: 600, color: palette.heading }}>Getting started</span>
          <span style={{ fontSize: 11.5, color: allDone ? palette.live : palette.muted }}>{remainingText(left)}</span>
        </button>
        {away}
      </section>
    );
  }

  return (
    <section
      ref={card}
      aria-label="Getting started"
      data-walkthrough-id="getting-started"
      className="fixed flex flex-col gap-3 p-3"
      style={{ ...worldGlass, ...place }}
    >
      {armed && <HelperBubble />}
      <header className="flex items-center gap-2">
        <ListChecks size={14} aria-hidden style={{ color: palette.accent }} />
        <span className="flex-1" style={{ fontSize: 13, fontWeight: 600, color: palette.heading }}>
          Getting started
        </span>
        <button
          type="button"
          onClick={() => setCollapsed(true)}
          className="rounded-md px-1.5 py-0.5 hover:bg-white/10"
          style={{ fontSize: 11.5, color: palette.muted }}
        >
          Collapse
        </button>
        {away}
      </header>
      <div className="flex items-center gap-3">
        <ProgressRing total={steps.length} done={done} size="large" />
        <div className="flex flex-col gap-0.5">
          <span style={{ fontSize: 14, fontWeight: 600, color: allDone ? palette.live : palette.heading }}>
            {remainingText(left)}
          </span>
          {!allDone && <span style={{ fontSize: 11.5, color: palette.muted }}>Tap a step to open it</span>}
        </div>
      </div>
      <ul className="flex flex-col gap-0.5">
        {steps.map((step) => {
          const Icon = STEP_ICONS[step.id];
          return (
            <li key={step.id}>
              <button
                type="button"
                disabled={busy || step.done}
                onClick={() => runStep(step.id)}
                className="flex w-full items-center gap-2.5 rounded-lg px-2 py-1.5 text-left enabled:hover:bg-white/5 disabled:cursor-default"
                style={{ opacity: step.done ? 0.55 : 1 }}
              >
                {step.done ? (
                  <span
                    className="flex size-5 shrink-0 items-center justify-center rounded-full"
                    style={{ background: 'rgba(52,209,122,0.16)', color: palette.live }}
                  >
                    <Check size={12} aria-label="Done" />
                  </span>
                ) : (
                  <span className="flex size-5 shrink-0 items-center justify-center" style={{ color: palette.accent }}>
                    <Icon size={14} aria-hidden />
                  </span>
                )}
                <span
                  className="flex-1"
                  style={{
                    fontSize: 12.5,
                    color: step.done ? palette.muted : palette.body,
                    textDecoration: step.done ? 'line-through' : undefined,
                  }}
                >
                  {step.title}
                </span>
                {!step.done && <ChevronRight size={14} aria-label="Open" style={{ color: palette.muted }} />}
              </button>
            </li>
          );
        })}
      </ul>
    </section>
  );
}

function HelperBubble() {
  return (
    <div
      role="status"
      className="pointer-events-none absolute flex items-center gap-2 rounded-xl px-3 py-2"
      style={{
        ...worldGlass,
        left: 0,
        bottom: 'calc(100% + 10px)',
        fontFamily: fonts.sans,
        fontSize: 12.5,
        color: palette.heading,
      }}
    >
      <ArrowDownLeft size={14} aria-hidden className="animate-pulse" style={{ color: palette.accent }} />
      Your next steps are here
    </div>
  );
}
