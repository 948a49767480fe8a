// The uploads list: each row opens the upload in the artifact window.
import { palette } from '../../../lib/kit';
import { requestArtifactWindowOpen } from '../../../lib/page/artifact-window';
import { formatBytes, formatRelative, uploadSource } from '../hooks/formats';
import { textOf, type CloudRecord } from '../hooks/records';
import { usePagedList } from '../hooks/use-paged-list';
import { FileIcon } from './file-icon';
import { ListFrame } from './list-frame';

const TEXTS = {
  heading: 'Uploads',
  loading: 'Loading uploads…',
  failed: "Couldn't load uploads.",
  empty:
    'Nothing uploaded yet. Real files you hand your companions — photos, documents, anything worth keeping — are filed here.',
};

/** The badge colour of a scan status worth showing; null for the rest. */
export function scanBadgeColor(status: unknown): string | null {
  if (status === 'infected' || status === 'scan_failed') return palette.red;
  if (status === 'scanning') return palette.amber;
  return null;
}

function UploadRow({ upload, now }: { readonly upload: CloudRecord; readonly now: number }) {
  const name = textOf(upload.name);
  const badge = scanBadgeColor(upload.scan_status);
  return (
    <li>
      <button
        type="button"
        onClick={() => requestArtifactWindowOpen({ artifactId: textOf(upload.id) })}
        className="flex w-full items-center gap-3 rounded px-2 py-1.5 text-left hover:bg-white/5"
      >
        <FileIcon name={name} size={16} color={palette.soft} />
        <span className="min-w-0 flex-1">
          <span className="block truncate" style={{ color: palette.heading }}>
            {name}
          </span>
          <span className="text-[11px]" style={{ color: palette.muted }}>
            {uploadSource(textOf(upload.source))} · {formatBytes(upload.size_bytes)}
          </span>
        </span>
        {badge !== null && (
          <span className="rounded px-1.5 py-0.5 text-[10px]" style={{ color: badge, border: `1px solid ${badge}` }}>
            {textOf(upload.scan_status)}
          </span>
        )}
        <span className="text-[11px]" style={{ color: palette.muted }}>
          {formatRelative(upload.updated_at || upload.created_at, now)}
        </span>
      </button>
    </li>
  );
}

export function UploadsSection({ now }: { readonly now: number }) {
  const list = usePagedList('uploads');
  return (
    <ListFrame texts={TEXTS} list={list}>
      <ul className="flex flex-col">
        {list.rows.map((upload) => (
          <UploadRow key={textOf(upload.id)} upload={upload} now={now} />
        ))}
      </ul>
    </ListFrame>
  );
}
