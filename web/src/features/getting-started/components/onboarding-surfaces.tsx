// The getting-started surfaces over the world: the checklist card (or its
// pill) for an onboarded user until they put it away, the world tour and the
// first-task dialog it opens, and the automation editor when asked.
import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useState, type ComponentType } from 'react';
import { systemClock, type Clock } from '../../../lib/clock';
import { useCurrentUser } from '../../../lib/cloud/current-user';
import { OPEN_GETTING_STARTED_EVENT, useGettingStartedStore } from '../../../stores/getting-started-store';
import { checklistKey, useChecklist, useChecklistChange } from '../api/checklist';
import { ChecklistCard, OPEN_AUTOMATION_EDITOR_EVENT } from './checklist-card';
import { FirstTaskDialog } from './first-task-dialog';
import { WorldTour } from './world-tour';

export { OPEN_AUTOMATION_EDITOR_EVENT };
export const CHECKLIST_CHANGED_EVENT = 'olvy-onboarding-checklist-changed';

export interface OnboardingSurfacesProps {
  readonly clock?: Clock;
  /** A new automation's editor, composed by the page. */
  readonly AutomationEditor?: ComponentType<{ readonly onClose: () => void }>;
}

export function OnboardingSurfaces({ clock = systemClock, AutomationEditor }: OnboardingSurfacesProps) {
  const user = useCurrentUser();
  const onboarded = user?.onboarding_complete === true;
  const checklist = useChecklist(onboarded);
  const { mutate } = useChecklistChange();
  const queryClient = useQueryClient();
  const overlay = useGettingStartedStore((state) => state.overlay);
  const [editorOpen, setEditorOpen] = useState(false);

  // Another device's change, the profile menu's "Getting started", and the step that opens the editor.
  useEffect(() => {
    const refetch = () => void queryClient.invalidateQueries({ queryKey: checklistKey });
    const reopen = () => useGettingStartedStore.getState().reopen();
    const openEditor = () => setEditorOpen(true);
    window.addEventListener(CHECKLIST_CHANGED_EVENT, refetch);
    window.addEventListener(OPEN_GETTING_STARTED_EVENT, reopen);
    window.addEventListener(OPEN_AUTOMATION_EDITOR_EVENT, openEditor);
    return () => {
      window.removeEventListener(CHECKLIST_CHANGED_EVENT, refetch);
      window.removeEventListener(OPEN_GETTING_STARTED_EVENT, reopen);
      window.removeEventListener(OPEN_AUTOMATION_EDITOR_EVENT, openEditor);
    };
  }, [queryClient]);

  useEffect(
    () =>
      useGettingStartedStore.subscribe((state, previous) => {
        if (state.reopenNonce !== previous.reopenNonce && state.reopenNonce !== 0) mutate({ kind: 'reset' });
      }),
    [mutate],
  );

  const record = checklist.data;
  const shown = onboarded && record != null && Array.isArray(record.items) && !record.dismissed_at;

  return (
    <>
      <ChecklistCard record={shown ? record : null} fetching={checklist.isFetching} clock={clock} />
      {overlay === 'tour' && <WorldTour />}
      {overlay === 'first_task' && <FirstTaskDialog />}
      {editorOpen && AutomationEditor && <AutomationEditor onClose={() => setEditorOpen(false)} />}
    </>
  );
}
