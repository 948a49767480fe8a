// Documents and selected custom integrations' endpoints, as both dialogs list them.
import { useState } from 'react';
import { X } from 'lucide-react';
import { palette } from '../../../lib/kit';
import type { CustomIntegration } from '../api/records';
import { wordCount } from '../hooks/rules';
import { EndpointsBadge } from './skill-parts';

const ROW = 'flex w-full items-center gap-2 rounded px-2 py-1.5 text-left text-[12px] hover:bg-white/5';
export const NO_DOCUMENTS =
  'No documents yet. Upload or drag in .md or .txt files with instructions for your companions.';

export function DocumentRow({
  title,
  words,
  endpoint = false,
  onOpen,
  onRemove,
}: {
  title: string;
  words: number;
  endpoint?: boolean;
  onOpen: () => void;
  onRemove: () => void;
}) {
  return (
    <div className={ROW}>
      <button type="button" className="min-w-0 flex-1 truncate text-left" onClick={onOpen}>
        {title}
      </button>
      {endpoint && <EndpointsBadge />}
      <span className="text-[10px]" style={{ color: palette.muted }}>
        {words} words
      </span>
      <button type="button" aria-label={`Remove ${title}`} onClick={onRemove}>
        <X size={12} style={{ color: palette.muted }} />
      </button>
    </div>
  );
}

export function DocumentEditor({
  text,
  onText,
  action,
  busy = false,
  busyLabel,
  onAction,
  readOnly = false,
}: {
  text: string;
  onText?: (text: string) => void;
  action?: string;
  busy?: boolean;
  busyLabel?: string;
  onAction?: () => void;
  readOnly?: boolean;
}) {
  return (
    <div className="mb-2 ml-2">
      <textarea
        aria-label="Document text"
        value={text}
        readOnly={readOnly}
        onChange={(event) => onText?.(event.target.value)}
        className="h-40 w-full resize-y rounded-md p-2 font-mono text-[11px] outline-none"
        style={{ background: 'rgba(255,255,255,0.04)', color: palette.heading, border: `1px solid ${palette.border2}` }}
      />
      {action && (
        <button
          type="button"
          disabled={busy}
          onClick={onAction}
          className="mt-1 rounded px-2 py-1 text-[11px] font-semibold disabled:opacity-60"
          style={{ background: palette.gradient, color: palette.page }}
        >
          {busy ? busyLabel : action}
        </button>
      )}
    </div>
  );
}

/** A selected custom integration's endpoints: read-only here, or validated after creating. */
export function EndpointsRow({ custom, children }: { custom: CustomIntegration; children?: React.ReactNode }) {
  const [open, setOpen] = useState(false);
  const docs = custom.endpoint_documentation;
  return (
    <div>
      <div className={ROW}>
        <button
          type="button"
          className="min-w-0 flex-1 truncate text-left"
          onClick={() => setOpen((o) => !o)}
          disabled={!docs}
        >
          {custom.service_name} Endpoints
        </button>
        <EndpointsBadge />
        <span className="text-[10px]" style={{ color: palette.muted }}>
          {docs ? `${wordCount(docs)} words` : null}
        </span>
        {children}
      </div>
      {!docs && !children && (
        <p className="ml-2 text-[11px] italic" style={{ color: palette.muted }}>
          Not documented yet — validate after creating
        </p>
      )}
      {docs && open && <DocumentEditor text={docs} readOnly />}
    </div>
  );
}
