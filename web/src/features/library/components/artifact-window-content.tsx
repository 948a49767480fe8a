// What an artifact holds, in the artifact window and in a window of its own:
// an editable knowledge entry, an image, a text preview or the file card.
import { FileText } from 'lucide-react';
import { MarkdownContent } from '../../../components/markdown/markdown-content';
import type { Clock } from '../../../lib/clock';
import { fonts, palette } from '../../../lib/kit';
import { openSafeLink } from '../../../lib/safe-links';
import { Button } from '../../../components/ui';
import { artifactFailureText, useLibraryArtifact, type Artifact } from '../api/artifact';
import { usePreviewText } from '../api/content-text';
import { artifactPreview, fileCardLine } from '../hooks/artifact-rules';
import { textOf } from '../hooks/records';
import { SAVE_FAILED, useArtifactEditor } from '../hooks/use-artifact-editor';
import { Spinner } from './spinner';

export { artifactMetaLine } from '../hooks/artifact-rules';

const small = 'px-3 py-1 text-[12px]';

function Notice({ children, tone = palette.muted }: { readonly children: string; readonly tone?: string }) {
  return (
    <p className="p-4 text-[12px]" style={{ color: tone }}>
      {children}
    </p>
  );
}

function FileCard({ artifact, reason, url }: { artifact: Artifact; reason: string | null; url: string | null }) {
  return (
    <div
      className="m-4 flex items-start gap-3 rounded-lg p-4"
      style={{ background: palette.surface, border: `1px solid ${palette.border}` }}
    >
      <FileText size={22} aria-hidden style={{ color: palette.soft }} />
      <div className="min-w-0 flex-1">
        <p className="truncate text-[13px] font-semibold" style={{ color: palette.heading }}>
          {textOf(artifact.title)}
        </p>
        <p className="text-[11px]" style={{ color: palette.muted }}>
          {fileCardLine(artifact)}
        </p>
        {reason !== null && (
          <p className="mt-2 text-[12px]" style={{ color: palette.secondary }}>
            {reason}
          </p>
        )}
        {url !== null && reason === null && (
          <Button variant="secondary" onClick={() => openSafeLink(url)} className={`mt-3 ${small}`}>
            Open file
          </Button>
        )}
      </div>
    </div>
  );
}

function TextPreview({ url }: { readonly url: string }) {
  const preview = usePreviewText(url);
  if (preview.isPending)
    return (
      <div className="p-4">
        <Spinner />
      </div>
    );
  if (preview.isError) return <Notice>Couldn't load a preview — try opening the file instead.</Notice>;
  return (
    <pre
      className="whitespace-pre-wrap break-words p-4 text-[12px]"
      style={{ fontFamily: fonts.mono, color: palette.body }}
    >
      {preview.data}
    </pre>
  );
}

function EntryContent({ artifact, clock }: { readonly artifact: Artifact; readonly clock?: Clock }) {
  const editor = useArtifactEditor(artifact.id, clock);
  const content = textOf(artifact.content);
  if (editor.editing) {
    return (
      <div className="flex flex-col gap-2 p-4">
        {editor.changedElsewhere && (
          <p role="alert" className="text-[12px]" style={{ color: palette.amber }}>
            This document changed elsewhere while you were editing. Saving now overwrites that change with what's here.
          </p>
        )}
        <textarea
          aria-label="Content"
          autoFocus
          value={editor.text}
          placeholder="Start writing…"
          onChange={(event) => editor.setText(event.target.value)}
          className="min-h-[280px] w-full resize-y rounded p-2 text-[12px] outline-none"
          style={{
            fontFamily: fonts.mono,
            background: 'rgba(0,0,0,0.3)',
            color: palette.body,
            border: `1px solid ${palette.border}`,
          }}
        />
        {editor.failed && (
          <p role="alert" className="text-[12px]" style={{ color: palette.red }}>
            {SAVE_FAILED}
          </p>
        )}
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={editor.cancel} className={small}>
            Cancel
          </Button>
          <Button busy={editor.saving} busyLabel="Saving" onClick={() => void editor.save()} className={small}>
            Save
          </Button>
        </div>
      </div>
    );
  }
  return (
    <div className="p-4">
      <div className="mb-2 flex items-center justify-end gap-2">
        {editor.saved && (
          <span className="text-[11px]" style={{ color: palette.green }}>
            Saved
          </span>
        )}
        <Button variant="secondary" onClick={() => editor.start(content)} className={small}>
          Edit
        </Button>
      </div>
      {content.trim() === '' ? (
        <Notice>This entry doesn't have any content yet — click Edit to add some.</Notice>
      ) : (
        <MarkdownContent content={content} interactive={false} />
      )}
    </div>
  );
}

export interface ArtifactWindowContentProps {
  readonly artifactId: string;
  readonly clock?: Clock;
}

export function ArtifactWindowContent({ artifactId, clock }: ArtifactWindowContentProps) {
  const query = useLibraryArtifact(artifactId);
  if (query.isPending)
    return (
      <div className="flex justify-center p-6">
        <Spinner />
      </div>
    );
  if (query.isError) return <Notice>{artifactFailureText(query.error)}</Notice>;
  const artifact = query.data;
  const preview = artifactPreview(artifact);
  switch (preview.kind) {
    case 'entry':
      return <EntryContent artifact={artifact} clock={clock} />;
    case 'image':
      return (
        <div className="flex justify-center p-4">
          <img src={preview.url} alt={textOf(artifact.title)} className="max-h-full max-w-full rounded" />
        </div>
      );
    case 'text':
      return <TextPreview url={preview.url} />;
    case 'card':
      return <FileCard artifact={artifact} reason={preview.reason} url={preview.url} />;
  }
}
