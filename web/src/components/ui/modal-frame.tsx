// A centred panel over a dimmed backdrop: a click on the backdrop or the close
// button closes it, unless the panel is busy.
import { X } from 'lucide-react';
import type { ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { palette, shadows, surfaces } from '../../lib/kit';

export interface ModalFrameProps {
  readonly title: string;
  readonly onClose: () => void;
  readonly width?: number;
  readonly children: ReactNode;
  readonly footer?: ReactNode;
  /** While a request runs, neither the backdrop nor the close button closes it. */
  readonly busy?: boolean;
}

export function ModalFrame({ title, onClose, width = 560, children, footer, busy = false }: ModalFrameProps) {
  // Over the whole window, the conversation drawer included: the content area's own layer would sit under it.
  return createPortal(
    <div
      className="fixed inset-0 z-[60] flex items-center justify-center p-6"
      style={{ background: surfaces.overlay.background, backdropFilter: surfaces.overlay.backdropFilter }}
      onClick={(event) => {
        if (event.target === event.currentTarget && !busy) onClose();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label={title}
        className="flex max-h-full w-full flex-col overflow-hidden rounded-[14px]"
        style={{
          maxWidth: width,
          background: surfaces.modal.background,
          backdropFilter: surfaces.modal.backdropFilter,
          border: `1px solid ${palette.border2}`,
          boxShadow: shadows.modal,
        }}
      >
        <header className="flex items-center gap-3 px-5 py-4" style={{ borderBottom: `1px solid ${palette.border}` }}>
          <h2 className="flex-1 text-[15px] font-semibold" style={{ color: palette.heading }}>
            {title}
          </h2>
          <button
            type="button"
            aria-label="Close"
            disabled={busy}
            onClick={onClose}
            className="flex h-7 w-7 items-center justify-center rounded hover:bg-white/10"
            style={{ color: palette.secondary }}
          >
            <X size={16} aria-hidden />
          </button>
        </header>
        <div className="min-h-0 flex-1 overflow-y-auto px-5 py-4">{children}</div>
        {footer && (
          <footer
            className="flex items-center justify-end gap-2 px-5 py-3"
            style={{ borderTop: `1px solid ${palette.border}` }}
          >
            {footer}
          </footer>
        )}
      </div>
    </div>,
    document.body,
  );
}
