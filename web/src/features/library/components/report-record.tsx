// One work report in full: what was asked, what it cost, and each task with its tools and artifacts.
import { palette } from '../../../lib/kit';
import { requestArtifactWindowOpen } from '../../../lib/page/artifact-window';
import { useLibraryArtifact } from '../api/artifact';
import { artifactSize, companionName, formatCredits, formatDuration, toolName } from '../hooks/formats';
import { namesOf, textOf, type CloudRecord } from '../hooks/records';
import { filedLine, tasksHeading, tasksOf, whenText } from '../hooks/report-rules';

const chip = { background: 'rgba(255,255,255,0.06)', color: palette.secondary } as const;

function ArtifactChip({ id, companion }: { readonly id: string; readonly companion: string }) {
  const artifact = useLibraryArtifact(id).data;
  return (
    <button
      type="button"
      onClick={() => requestArtifactWindowOpen({ artifactId: id, companionName: companion })}
      className="rounded px-2 py-0.5 text-[11px]"
      style={chip}
    >
      {artifact ? `${textOf(artifact.title)} · ${artifactSize(artifact as CloudRecord)}` : '…'}
    </button>
  );
}

function Field({ label, value }: { readonly label: string; readonly value: string }) {
  return (
    <div>
      <dt className="text-[10px] uppercase tracking-wider" style={{ color: palette.muted }}>
        {label}
      </dt>
      <dd style={{ color: palette.body }}>{value}</dd>
    </div>
  );
}

function Task({ task, now }: { readonly task: CloudRecord; readonly now: number }) {
  const companion = companionName(task.helper_name);
  const tools = namesOf(task.tools_used);
  const artifacts = namesOf(task.artifact_ids);
  return (
    <li className="flex flex-col gap-1.5 rounded p-2" style={{ border: `1px solid ${palette.border}` }}>
      <div className="flex items-center gap-2">
        <span className="font-medium" style={{ color: palette.heading }}>
          {companion}
        </span>
        <span style={{ color: palette.muted }}>{formatCredits(task.cost_credits)}</span>
        <span className="ml-auto" style={{ color: palette.muted }}>
          {whenText(task, now)}
        </span>
      </div>
      {textOf(task.what_was_done) !== '' && <p style={{ color: palette.body }}>{textOf(task.what_was_done)}</p>}
      {tools.length > 0 && (
        <div className="flex flex-wrap gap-1">
          {tools.map((tool) => (
            <span key={tool} className="rounded px-1.5 py-0.5 text-[10px]" style={chip}>
              {toolName(tool)}
            </span>
          ))}
        </div>
      )}
      {artifacts.length > 0 && (
        <div className="flex flex-wrap gap-1">
          {artifacts.map((id) => (
            <ArtifactChip key={id} id={id} companion={companion} />
          ))}
        </div>
      )}
    </li>
  );
}

export function ReportRecord({ report, now }: { readonly report: CloudRecord; readonly now: number }) {
  const tasks = tasksOf(report);
  return (
    <article aria-label="Report record" className="flex flex-col gap-3 text-[12px]">
      <div className="flex items-center gap-2">
        <span
          className="rounded px-1.5 py-0.5 text-[10px]"
          style={{ color: report.is_open === true ? palette.amber : palette.green }}
        >
          {report.is_open === true ? 'Running' : 'Done'}
        </span>
        <span style={{ color: palette.muted }}>{textOf(report.kind)}</span>
      </div>
      <dl className="grid grid-cols-3 gap-2">
        <div className="col-span-3">
          <Field label="Asked" value={textOf(report.what_was_asked) || '—'} />
        </div>
        <Field label="Cost" value={formatCredits(report.cost_credits)} />
        <Field label="Ran for" value={formatDuration(report.time_saved_seconds)} />
      </dl>
      <h3 className="text-[10px] font-semibold uppercase tracking-wider" style={{ color: palette.muted }}>
        {tasksHeading(report)}
      </h3>
      {tasks.length === 0 ? (
        <p style={{ color: palette.muted }}>Not started yet.</p>
      ) : (
        <ul className="flex flex-col gap-2">
          {tasks.map((task, index) => (
            <Task key={textOf(task.id) || index} task={task} now={now} />
          ))}
        </ul>
      )}
      <p className="text-[11px]" style={{ color: palette.muted }}>
        {filedLine(report)}
      </p>
    </article>
  );
}
