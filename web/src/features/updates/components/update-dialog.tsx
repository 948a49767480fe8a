import { useId, useRef, useState } from 'react';
import { Button } from '../../../components/ui';
import { shadows, surfaces } from '../../../lib/kit';
import { useDialogFocus } from '../../../lib/page/dialog-focus';
import { formatReleaseDate } from '../hooks/release-notes';
import type { UpdateInfo } from '../update-info';
import { ReleaseNotes } from './release-notes';

export interface UpdateDialogProps {
  readonly info: UpdateInfo;
  readonly onClose: () => void;
}

/** The update or what's-new dialog over the whole page. */
export function UpdateDialog({ info, onClose }: UpdateDialogProps) {
  const [installing, setInstalling] = useState(false);
  const titleId = useId();
  const date = formatReleaseDate(info.date);
  const available = info.kind === 'available';
  const panel = useRef<HTMLDivElement>(null);
  // Escape is "Later" (or "Got it"); nothing while an installation runs.
  const focus = useDialogFocus(panel, installing ? null : onClose);

  const install = async () => {
    setInstalling(true);
    try {
      await info.install();
    } catch {
      // Logged by the action itself; the button becomes usable again.
    } finally {
      setInstalling(false);
    }
  };

  return (
    <div className="update-overlay">
      <div className="update-backdrop" data-testid="update-backdrop" onClick={installing ? undefined : onClose} />
      <div
        ref={panel}
        className="update-panel"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        onKeyDown={focus.onKeyDown}
        style={{
          background: surfaces.panel.background,
          backdropFilter: surfaces.panel.backdropFilter,
          WebkitBackdropFilter: surfaces.panel.backdropFilter,
          boxShadow: shadows.modal,
        }}
      >
        <header className="update-header">
          <div>
            <div className="update-label">{available ? 'Update ready' : "What's new"}</div>
            <h2 id={titleId} className="update-title">
              Olvy OS v{info.version}
            </h2>
            {date && <div className="update-date muted">{date}</div>}
          </div>
          {!installing && (
            <button type="button" className="secondary update-close" aria-label="Close" onClick={onClose}>
              ×
            </button>
          )}
        </header>
        <div className="update-body">
          <div className="update-label">What&apos;s new</div>
          <ReleaseNotes notes={info.notes} />
        </div>
        <footer className="update-footer">
          {available ? (
            <>
              {!installing && (
                <Button variant="secondary" onClick={onClose}>
                  Later
                </Button>
              )}
              <Button autoFocus busy={installing} busyLabel="Updating…" onClick={() => void install()}>
                Update &amp; Restart
              </Button>
            </>
          ) : (
            <Button autoFocus onClick={onClose}>
              Got it
            </Button>
          )}
        </footer>
      </div>
    </div>
  );
}
