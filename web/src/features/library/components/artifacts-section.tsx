// The artifacts grid: an entry opens inside the Library, anything else in the artifact window.
import { palette } from '../../../lib/kit';
import { requestArtifactWindowOpen } from '../../../lib/page/artifact-window';
import { artifactSize, formatRelative } from '../hooks/formats';
import { namesOf, textOf, type CloudRecord } from '../hooks/records';
import { usePagedList } from '../hooks/use-paged-list';
import { FileIcon } from './file-icon';
import { ListFrame } from './list-frame';

const TEXTS = {
  heading: 'Artifacts',
  loading: 'Loading artifacts…',
  failed: "Couldn't load artifacts.",
  empty:
    'Nothing built yet. Documents, notes, files, and other things your companions make will show up here as they finish work.',
};

function ArtifactCard({
  artifact,
  now,
  onOpenEntry,
}: {
  artifact: CloudRecord;
  now: number;
  onOpenEntry: (id: string) => void;
}) {
  const id = textOf(artifact.id);
  const title = textOf(artifact.title);
  const entry = artifact.artifact_type === 'knowledge_entry';
  const reports = namesOf(artifact.report_ids).length;
  const open = () => (entry ? onOpenEntry(id) : requestArtifactWindowOpen({ artifactId: id }));
  return (
    <button
      type="button"
      onClick={open}
      className="flex min-w-0 flex-col gap-1.5 rounded-lg p-3 text-left hover:bg-white/5"
      style={{ background: palette.surface, border: `1px solid ${palette.border}` }}
    >
      <FileIcon name={title} entry={entry} size={18} color={entry ? palette.accent : palette.soft} />
      <span className="truncate text-[12px] font-medium" style={{ color: palette.heading }}>
        {title}
      </span>
      <span className="text-[11px]" style={{ color: palette.muted }}>
        {artifactSize(artifact)} · {formatRelative(artifact.updated_at || artifact.created_at, now)}
      </span>
      {reports > 1 && (
        <span className="text-[10px]" style={{ color: palette.muted }}>
          in {reports} reports
        </span>
      )}
    </button>
  );
}

export function ArtifactsSection({
  now,
  onOpenEntry,
}: {
  readonly now: number;
  readonly onOpenEntry: (id: string) => void;
}) {
  const list = usePagedList('artifacts');
  return (
    <ListFrame texts={TEXTS} list={list}>
      <div className="grid grid-cols-[repeat(auto-fill,minmax(180px,1fr))] gap-3">
        {list.rows.map((artifact) => (
          <ArtifactCard key={textOf(artifact.id)} artifact={artifact} now={now} onOpenEntry={onOpenEntry} />
        ))}
      </div>
    </ListFrame>
  );
}
