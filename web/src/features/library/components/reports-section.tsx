// The work reports: one row per report, the selected one's record beside the list.
import { useState } from 'react';
import { palette } from '../../../lib/kit';
import { formatCredits, formatDuration } from '../hooks/formats';
import { textOf, type CloudRecord } from '../hooks/records';
import { reportCompanions, tasksOf, whenText } from '../hooks/report-rules';
import { usePagedList } from '../hooks/use-paged-list';
import { ListFrame } from './list-frame';
import { ReportRecord } from './report-record';

const TEXTS = {
  heading: 'Work reports',
  loading: 'Loading work reports…',
  failed: "Couldn't load work reports.",
  empty:
    'Nothing filed yet. Every task a companion runs generates a report here — what was asked, what was done, and what it cost.',
};

function ReportRow({
  report,
  now,
  selected,
  onSelect,
}: {
  readonly report: CloudRecord;
  readonly now: number;
  readonly selected: boolean;
  readonly onSelect: () => void;
}) {
  const count = tasksOf(report).length;
  const muted = { color: palette.muted };
  return (
    <li>
      <button
        type="button"
        aria-pressed={selected}
        onClick={onSelect}
        className="flex w-full flex-col gap-0.5 rounded px-2 py-1.5 text-left hover:bg-white/5"
        style={{ background: selected ? 'rgba(255,255,255,0.06)' : undefined }}
      >
        <span className="truncate" style={{ color: palette.heading }}>
          {textOf(report.what_was_asked) || '—'}
        </span>
        <span className="flex flex-wrap gap-x-2 text-[11px]" style={muted}>
          <span>{reportCompanions(report)}</span>
          {count > 1 && <span>{count} tasks</span>}
          <span>{textOf(report.kind)}</span>
          <span>{whenText(report, now)}</span>
          <span>{formatCredits(report.cost_credits)}</span>
          <span>{formatDuration(report.time_saved_seconds)}</span>
        </span>
      </button>
    </li>
  );
}

export function ReportsSection({ now }: { readonly now: number }) {
  const list = usePagedList('reports');
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const selected = list.rows.find((report) => textOf(report.id) === selectedId);
  return (
    <div className="grid grid-cols-[minmax(0,1fr)_minmax(0,1fr)] gap-6">
      <ListFrame texts={TEXTS} list={list}>
        <ul className="flex flex-col">
          {list.rows.map((report) => {
            const id = textOf(report.id);
            return (
              <ReportRow
                key={id}
                report={report}
                now={now}
                selected={id === selectedId}
                onSelect={() => setSelectedId(id)}
              />
            );
          })}
        </ul>
      </ListFrame>
      <aside className="rounded-lg p-3" style={{ border: `1px solid ${palette.border}` }}>
        {selected ? (
          <ReportRecord report={selected} now={now} />
        ) : (
          <p className="text-[12px]" style={{ color: palette.muted }}>
            Select a report to see the full record.
          </p>
        )}
      </aside>
    </div>
  );
}
