// What the credits bought: finished jobs with their cost and the time they saved, three to a page.
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { Pager, SettingsFrame, hintText, monoCaption, pageSlice } from '../../../components/settings-kit';
import { formatCreditsFine } from '../../../lib/billing/format';
import { palette } from '../../../lib/kit';
import { costsQuery, type FinishedWork } from '../api/billing-queries';
import { timeSaved } from '../hooks/credit-rules';
import { LoadingLine, ReadFailed } from './card-states';

const PAGE_SIZE = 3;

function byLine(report: FinishedWork): string {
  const who = report.helper_name || 'Olvy';
  const at = report.finalized_at ? new Date(report.finalized_at) : null;
  return at && !Number.isNaN(at.getTime())
    ? `${who} · ${at.toLocaleDateString('en-US', { month: 'short', day: 'numeric' })}`
    : who;
}

function Report({ report }: { report: FinishedWork }) {
  const saved = report.time_saved_seconds;
  return (
    <li data-report={report.task_id} className="flex items-start justify-between gap-4 py-1.5">
      <div className="min-w-0">
        <div className="truncate" title={report.what_was_asked} style={{ fontSize: 13, color: palette.body }}>
          {report.what_was_asked}
        </div>
        <div style={{ ...hintText, fontSize: 11.5 }}>{byLine(report)}</div>
      </div>
      <div className="shrink-0 text-right">
        <div style={{ ...monoCaption, color: palette.heading }}>
          {report.cost_credits === null || report.cost_credits === undefined
            ? '—'
            : `${formatCreditsFine(report.cost_credits)} credits`}
        </div>
        {saved !== null && saved !== undefined && (
          <div style={{ ...hintText, fontSize: 11 }}>saved {timeSaved(saved)}</div>
        )}
      </div>
    </li>
  );
}

export function FinishedWorkCard() {
  const costs = useQuery(costsQuery());
  const [page, setPage] = useState(0);
  let body;
  if (costs.isPending || (costs.isError && costs.isFetching)) body = <LoadingLine text="Gathering finished work…" />;
  else if (!costs.data) body = <ReadFailed text="Couldn't load finished work." onRetry={() => void costs.refetch()} />;
  else if (costs.data.reports.length === 0) {
    body = (
      <p style={hintText}>
        Nothing finished yet — the first job that finishes lands here with what it cost and the time it saved.
      </p>
    );
  } else {
    const slice = pageSlice(costs.data.reports, page, PAGE_SIZE);
    body = (
      <>
        <ul className="flex flex-col">
          {slice.shown.map((report) => (
            <Report key={report.task_id} report={report} />
          ))}
        </ul>
        <Pager
          page={slice.page}
          size={PAGE_SIZE}
          total={costs.data.reports.length}
          onPage={setPage}
          label="finished work"
        />
      </>
    );
  }
  return <SettingsFrame title="What it bought">{body}</SettingsFrame>;
}
