// The getting-started surfaces over the world: the checklist card (or its
// pill) for an onboarded user until they put it away.
import { Check, ChevronRight, ListChecks } from 'lucide-react';
import { useEffect, useLayoutEffect, useRef } from 'react';
import { worldGlass } from '../../../components/settings-kit';
import { useCurrentUser } from '../../../lib/cloud/current-user';
import { consoleContentRect, consoleGeometry, palette } from '../../../lib/kit';
import { requestNavigation } from '../../../lib/page/navigate';
import { useWindowWidth } from '../../../lib/page/window-width';
import { OPEN_GETTING_STARTED_EVENT, useGettingStartedStore } from '../../../stores/getting-started-store';
import { useQueryClient } from '@tanstack/react-query';
import { checklistKey, useChecklist, useChecklistChange } from '../api/checklist';
import { remainingText, shownSteps, type StepId } from '../hooks/checklist-rules';
import { ProgressRing } from './progress-ring';

export const CHECKLIST_CHANGED_EVENT = 'olvy-onboarding-checklist-changed';
export const OPEN_AUTOMATION_EDITOR_EVENT = 'olvy-open-automation-editor';
const BOTTOM = 24;

function runStep(id: StepId) {
  const store = useGettingStartedStore.getState();
  store.disarmHelper();
  if (id === 'tour') store.openOverlay('tour');
  else if (id === 'connect') requestNavigation({ nav: 'integrations' });
  else if (id === 'first_automation') window.dispatchEvent(new CustomEvent(OPEN_AUTOMATION_EDITOR_EVENT));
  else store.openOverlay('first_task');
}

export function OnboardingSurfaces() {
  const user = useCurrentUser();
  const onboarded = user?.onboarding_complete === true;
  const checklist = useChecklist(onboarded);
  const change = useChecklistChange();
  const queryClient = useQueryClient();
  const width = useWindowWidth();
  const card = useRef<HTMLElement>(null);

  // Another device's change, and the profile menu's "Getting started".
  useEffect(() => {
    const refetch = () => void queryClient.invalidateQueries({ queryKey: checklistKey });
    const reopen = () => useGettingStartedStore.getState().reopen();
    window.addEventListener(CHECKLIST_CHANGED_EVENT, refetch);
    window.addEventListener(OPEN_GETTING_STARTED_EVENT, reopen);
    return () => {
      window.removeEventListener(CHECKLIST_CHANGED_EVENT, refetch);
      window.removeEventListener(OPEN_GETTING_STARTED_EVENT, reopen);
    };
  }, [queryClient]);

  const { mutate } = change;
  useEffect(
    () =>
      useGettingStartedStore.subscribe((state, previous) => {
        if (state.reopenNonce !== previous.reopenNonce && state.reopenNonce !== 0) mutate({ kind: 'reset' });
      }),
    [mutate],
  );

  const record = checklist.data;
  const shown = onboarded && record != null && Array.isArray(record.items) && !record.dismissed_at;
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
    return () => observer?.disconnect();
  }, [shown, collapsed]);

  if (!shown) return null;
  const steps = shownSteps(record);
  const done = steps.filter((step) => step.done).length;
  const left = steps.length - done;
  const allDone = left === 0;
  const busy = checklist.isFetching || (change.isPending && change.variables?.kind === 'complete');
  const rect = consoleContentRect(width);
  const setCollapsed = (value: boolean) => {
    queryClient.setQueryData(checklistKey, { ...record, collapsed: value });
    mutate({ kind: 'collapse', collapsed: value });
  };
  const putAway = () => {
    queryClient.setQueryData(checklistKey, { ...record, dismissed_at: new Date().toISOString() });
    change.mutate(
      { kind: 'dismiss' },
      { onError: () => void queryClient.invalidateQueries({ queryKey: checklistKey }) },
    );
  };
  const away = allDone && (
    <button type="button" onClick={putAway} style={{ fontSize: 11.5, color: palette.muted }}>
      Put this away
    </button>
  );

  return (
    <section
      ref={card}
      aria-label="Getting started"
      data-walkthrough-id="getting-started"
      className="fixed flex flex-col gap-3 p-3"
      style={{ ...worldGlass, left: rect.left, width: rect.width, bottom: BOTTOM, zIndex: 26 }}
    >
      {collapsed ? (
        <div className="flex items-center gap-2">
          <button
            type="button"
            aria-label="Open getting started"
            onClick={() => {
              useGettingStartedStore.getState().disarmHelper();
              setCollapsed(false);
            }}
            className="flex flex-1 items-center gap-2 text-left"
          >
            <ProgressRing total={steps.length} done={done} size="small" />
            <span style={{ fontSize: 12.5, color: palette.heading }}>Getting started</span>
            <span style={{ fontSize: 11.5, color: palette.muted }}>{remainingText(left)}</span>
          </button>
          {away}
        </div>
      ) : (
        <>
          <header className="flex items-center gap-2">
            <ListChecks size={14} aria-hidden style={{ color: palette.accent }} />
            <span className="flex-1" style={{ fontSize: 13, fontWeight: 600, color: palette.heading }}>
              Getting started
            </span>
            {away}
            <button type="button" onClick={() => setCollapsed(true)} style={{ fontSize: 11.5, color: palette.muted }}>
              Collapse
            </button>
          </header>
          <div className="flex items-center gap-3">
            <ProgressRing total={steps.length} done={done} size="large" />
            <div className="flex flex-col">
              <span style={{ fontSize: 14, fontWeight: 600, color: allDone ? palette.live : palette.heading }}>
                {remainingText(left)}
              </span>
              {!allDone && <span style={{ fontSize: 11.5, color: palette.muted }}>Tap a step to open it</span>}
            </div>
          </div>
          <ul className="flex flex-col gap-1">
            {steps.map((step) => (
              <li key={step.id}>
                <button
                  type="button"
                  disabled={busy || step.done}
                  onClick={() => runStep(step.id)}
                  className="flex w-full items-center gap-2 rounded-lg px-2 py-1.5 text-left disabled:cursor-default"
                  style={{ opacity: step.done ? 0.55 : 1 }}
                >
                  <span
                    className="flex-1"
                    style={{
                      fontSize: 12.5,
                      color: palette.body,
                      textDecoration: step.done ? 'line-through' : undefined,
                    }}
                  >
                    {step.title}
                  </span>
                  {step.done ? (
                    <Check size={14} aria-label="Done" style={{ color: palette.live }} />
                  ) : (
                    <ChevronRight size={14} aria-label="Open" style={{ color: palette.muted }} />
                  )}
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
}
