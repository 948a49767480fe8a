// The Library: what the companions made (artifacts), what they did (work
// reports) and what they were handed (uploads), with an open knowledge entry
// shown in place of the lists.
import { useState, type ComponentType } from 'react';
import { ArrowLeft } from 'lucide-react';
import { systemClock, type Clock } from '../../../lib/clock';
import { palette } from '../../../lib/kit';
import { useLibraryOverview, type ListKind } from '../api/lists';
import { ArtifactsSection } from './artifacts-section';
import { ReportsSection } from './reports-section';
import { UploadsSection } from './uploads-section';

export type LibraryEntryView = ComponentType<{ readonly entryId: string; readonly onClose: () => void }>;

export interface LibraryViewProps {
  readonly entryId?: string | null;
  readonly onOpenEntry: (id: string) => void;
  readonly onCloseEntry: () => void;
  /** The knowledge entry view, given by the route. */
  readonly EntryView: LibraryEntryView;
  readonly clock?: Clock;
}

const SECTIONS: ReadonlyArray<readonly [ListKind, string]> = [
  ['artifacts', 'Artifacts'],
  ['reports', 'Reports'],
  ['uploads', 'Uploads'],
];

export function LibraryView({ entryId, onOpenEntry, onCloseEntry, EntryView, clock = systemClock }: LibraryViewProps) {
  const [section, setSection] = useState<ListKind>('artifacts');
  const totals = useLibraryOverview().data;
  const now = clock.now();
  const choose = (kind: ListKind) => {
    if (entryId) onCloseEntry();
    setSection(kind);
  };
  return (
    <div className="flex h-full min-h-0">
      <nav
        aria-label="Library"
        className="flex w-48 shrink-0 flex-col gap-1 p-4"
        style={{ borderRight: `1px solid ${palette.border}` }}
      >
        <h1 className="mb-2 text-[11px] font-semibold uppercase tracking-wider" style={{ color: palette.muted }}>
          Library
        </h1>
        {SECTIONS.map(([kind, label]) => {
          const current = !entryId && section === kind;
          const total = totals?.[kind];
          return (
            <button
              key={kind}
              type="button"
              aria-current={current ? 'page' : undefined}
              onClick={() => choose(kind)}
              className="flex items-center justify-between rounded px-2 py-1 text-left text-[12px] hover:bg-white/5"
              style={{
                color: current ? palette.heading : palette.secondary,
                background: current ? 'rgba(255,255,255,0.06)' : undefined,
              }}
            >
              <span>{label}</span> {total !== undefined && <span style={{ color: palette.muted }}>{total}</span>}
            </button>
          );
        })}
      </nav>
      <div className="min-w-0 flex-1 overflow-y-auto p-6">
        {entryId ? (
          <div className="flex flex-col gap-3">
            <button
              type="button"
              onClick={onCloseEntry}
              className="flex items-center gap-1 self-start text-[12px]"
              style={{ color: palette.secondary }}
            >
              <ArrowLeft size={14} aria-hidden />
              Back to Library
            </button>
            <EntryView key={entryId} entryId={entryId} onClose={onCloseEntry} />
          </div>
        ) : section === 'artifacts' ? (
          <ArtifactsSection now={now} onOpenEntry={onOpenEntry} />
        ) : section === 'reports' ? (
          <ReportsSection now={now} />
        ) : (
          <UploadsSection now={now} />
        )}
      </div>
    </div>
  );
}
