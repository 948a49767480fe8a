// "Give her something": files or a folder for her memory, or a note through the chat.
import { useRef, useState } from 'react';
import { Upload } from 'lucide-react';
import { hudFocusRing, hudHover, hudLabel, hudPanel, palette } from '../../../lib/kit';
import type { Outcome } from '../../../lib/memory/uploads/batch';

export interface HudGiveProps {
  readonly uploadLabel: string;
  readonly uploading: boolean;
  readonly outcome: Outcome | null;
  readonly onUpload: (files: File[]) => void;
  readonly onRetryUpload: () => void;
  readonly onTell: () => void;
}

export function HudGive({ uploadLabel, uploading, outcome, onUpload, onRetryUpload, onTell }: HudGiveProps) {
  const [menu, setMenu] = useState(false);
  const files = useRef<HTMLInputElement>(null);
  const folder = useRef<HTMLInputElement>(null);
  const chosen = (input: HTMLInputElement) => {
    const picked = [...(input.files ?? [])];
    // Cleared so that choosing the same files again still counts as a choice.
    input.value = '';
    setMenu(false);
    if (picked.length > 0) onUpload(picked);
  };
  const button = `flex items-center justify-center gap-1.5 rounded-xl px-3 py-2 text-[12px] ${hudFocusRing} ${hudHover}`;
  const item = `block w-full rounded-md px-2.5 py-1.5 text-left text-[12px] ${hudHover}`;
  return (
    <section aria-label="Give her something" className="pointer-events-auto flex flex-col gap-1.5">
      <h3 style={hudLabel}>Give her something</h3>
      <div className="relative flex flex-col gap-1.5">
        <button
          type="button"
          aria-haspopup={uploading ? undefined : 'menu'}
          aria-expanded={uploading ? undefined : menu}
          aria-busy={uploading}
          className={`${button} min-w-0`}
          style={{ ...hudPanel, color: palette.body, cursor: uploading ? 'wait' : undefined }}
          onClick={() => {
            if (!uploading) setMenu((open) => !open);
          }}
        >
          <Upload size={13} aria-hidden="true" />
          <span className="truncate">{uploadLabel}</span>
        </button>
        {menu && !uploading && (
          <div role="menu" className="absolute top-[38px] left-0 z-20 w-40 rounded-xl p-1" style={hudPanel}>
            <button
              type="button"
              role="menuitem"
              className={item}
              style={{ color: palette.body }}
              onClick={() => files.current?.click()}
            >
              Files…
            </button>
            <button
              type="button"
              role="menuitem"
              className={item}
              style={{ color: palette.body }}
              onClick={() => folder.current?.click()}
            >
              A folder…
            </button>
          </div>
        )}
        <button type="button" className={button} style={{ ...hudPanel, color: palette.body }} onClick={onTell}>
          Tell her something
        </button>
        <input
          ref={files}
          type="file"
          multiple
          tabIndex={-1}
          className="pointer-events-none absolute h-px w-px opacity-0"
          data-testid="hud-files-input"
          onChange={(event) => chosen(event.currentTarget)}
        />
        <input
          ref={(input) => {
            folder.current = input;
            // Not a React attribute: set on the element so the picker takes a folder.
            input?.setAttribute('webkitdirectory', '');
          }}
          type="file"
          multiple
          tabIndex={-1}
          className="pointer-events-none absolute h-px w-px opacity-0"
          data-testid="hud-folder-input"
          onChange={(event) => chosen(event.currentTarget)}
        />
      </div>
      {outcome && (
        <p
          className="flex items-center gap-1.5 px-1 text-[12px]"
          style={{ color: outcome.tone === 'ok' ? palette.secondary : palette.red }}
        >
          {outcome.text}
          {outcome.retry && (
            <button type="button" className={`underline ${hudFocusRing}`} onClick={onRetryUpload}>
              Try again
            </button>
          )}
        </p>
      )}
    </section>
  );
}
