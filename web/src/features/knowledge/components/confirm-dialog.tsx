// The question asked before something is deleted.
import type { ReactNode } from 'react';
import { palette, surfaces } from '../../../lib/kit';

export interface ConfirmDialogProps {
  readonly title: string;
  readonly children: ReactNode;
  readonly onCancel: () => void;
  readonly onConfirm: () => void;
}

export function ConfirmDialog({ title, children, onCancel, onConfirm }: ConfirmDialogProps) {
  return (
    <div
      className="fixed inset-0 z-[80] flex items-center justify-center"
      style={{ background: 'rgba(0,0,0,0.5)' }}
      onPointerDown={(event) => event.target === event.currentTarget && onCancel()}
      onKeyDown={(event) => event.key === 'Escape' && onCancel()}
    >
      <div
        role="alertdialog"
        aria-modal="true"
        aria-label={title}
        className="w-[320px] rounded-[10px] p-4"
        style={{ ...surfaces.panel, border: `1px solid ${palette.border2}` }}
      >
        <h2 className="mb-2 text-[13px] font-semibold" style={{ color: palette.heading }}>
          {title}
        </h2>
        <p className="mb-4 text-[12px]" style={{ color: palette.secondary }}>
          {children}
        </p>
        <div className="flex justify-end gap-2">
          <button
            type="button"
            autoFocus
            onClick={onCancel}
            className="rounded-md px-3 py-1.5 text-[12px]"
            style={{ color: palette.body, border: `1px solid ${palette.border2}` }}
          >
            Cancel
          </button>
          <button
            type="button"
            onClick={onConfirm}
            className="rounded-md px-3 py-1.5 text-[12px] font-semibold"
            style={{ background: palette.red, color: '#fff' }}
          >
            Delete
          </button>
        </div>
      </div>
    </div>
  );
}
