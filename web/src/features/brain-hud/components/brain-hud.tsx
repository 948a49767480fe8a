// The memory panel on the left of the world while the brain is focused: it
// writes the globe's filters, hands uploads to the upload store and notes to
// the chat, and opens the topics dialog.
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { hudKeyframes, hudProperties } from '../../../lib/kit';
import { systemClock, type Clock } from '../../../lib/clock';
import { buildTimeline } from '../../../lib/memory/filters';
import { sendToChat } from '../../../lib/memory/send-to-chat';
import { uploadButtonLabel, uploadOutcome } from '../../../lib/memory/uploads/batch';
import { useMemorySearch } from '../../../lib/memory/use-memory-search';
import { REDUCED_MOTION, useMediaQuery } from '../../../lib/page/media-query';
import { useBrainFocusStore } from '../../../stores/brain-focus-store';
import { useBrainUploadStore } from '../../../stores/brain-upload-store';
import { useStageAreaStore } from '../../../stores/stage-area-store';
import { readFiltersOpen, writeFiltersOpen } from '../lib/filters-open';
import { BrainHudBody } from './brain-hud-body';
import { TopicsDialog } from './topics-dialog';

export const TELL_HER_PROMPT = 'Something you should know: ';

export interface BrainHudProps {
  /** Another surface covers the world. */
  readonly hidden?: boolean;
  /** The memory's files. */
  readonly explorer?: ReactNode;
  readonly clock?: Clock;
}

export function BrainHud({ hidden = false, explorer, clock = systemClock }: BrainHudProps) {
  if (hidden) return null;
  return <ShownHud explorer={explorer} clock={clock} />;
}

function ShownHud({ explorer, clock }: { readonly explorer: ReactNode; readonly clock: Clock }) {
  const reduced = useMediaQuery(REDUCED_MOTION, false);
  const focus = useBrainFocusStore();
  const search = useMemorySearch(clock);
  const batch = useBrainUploadStore((s) => s.batch);
  const rightFull = useStageAreaStore((s) => s.rightFull);
  const [open, setOpen] = useState(readFiltersOpen);
  const [entered, setEntered] = useState(false);
  useEffect(() => {
    const frame = requestAnimationFrame(() => setEntered(true));
    return () => cancelAnimationFrame(frame);
  }, []);
  const timeline = useMemo(() => buildTimeline(focus.inventory.stamps), [focus.inventory.stamps]);
  const shift = reduced || entered ? 0 : -14;
  return (
    <>
      <style>{hudKeyframes}</style>
      <aside
        aria-label="Her memory — search, filters and the files"
        className="pointer-events-none fixed z-30"
        style={{
          ...hudProperties,
          top: 92,
          left: 24,
          width: 262,
          opacity: entered ? 1 : 0,
          transform: `translateX(${shift}px)`,
          transition: 'opacity 0.3s cubic-bezier(0.2, 0.9, 0.3, 1), transform 0.3s cubic-bezier(0.2, 0.9, 0.3, 1)',
        }}
      >
        <BrainHudBody
          search={{
            query: focus.query,
            onQuery: focus.setQuery,
            onClear: focus.clearQuery,
            status: search.status,
            matchedCount: focus.matchedCount,
            onRetry: search.refetch,
          }}
          filters={{
            open,
            onToggleOpen: () => {
              writeFiltersOpen(!open);
              setOpen(!open);
            },
            activeChips: focus.activeChips,
            activeClusters: focus.activeClusters,
            timeRange: focus.timeRange,
            typeCounts: focus.typeCounts,
            clusters: focus.inventory.clusters,
            timeline,
            now: () => clock.now(),
            reducedMotion: reduced,
            onToggleChip: focus.toggleChip,
            onToggleCluster: focus.toggleCluster,
            onTimeRange: focus.setTimeRange,
            onClear: focus.clearFilters,
            onOpenLibrary: focus.openLibrary,
          }}
          explorer={explorer}
          give={{
            uploadLabel: uploadButtonLabel(batch),
            uploading: batch.phase === 'busy',
            outcome: uploadOutcome(batch),
            onUpload: (files) => void useBrainUploadStore.getState().uploadFiles(files, null),
            onRetryUpload: () => void useBrainUploadStore.getState().retryFailed(),
            onTell: () => sendToChat(TELL_HER_PROMPT),
          }}
        />
      </aside>
      {focus.libraryOpen && (
        <TopicsDialog
          clusters={focus.inventory.clusters}
          activeClusters={focus.activeClusters}
          onToggle={focus.toggleCluster}
          onClose={focus.closeLibrary}
          rightFull={rightFull}
          reducedMotion={reduced}
        />
      )}
    </>
  );
}
