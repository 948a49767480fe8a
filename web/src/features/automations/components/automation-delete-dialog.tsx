// Deleting an automation only after its name is typed.
import { useState } from 'react';
import { createPortal } from 'react-dom';
import { Button, TextInput } from '../../../components/ui';
import { palette, shadows, surfaces } from '../../../lib/kit';
import { confirmsName } from '../hooks/search';

export function AutomationDeleteDialog({
  name,
  onConfirm,
  onClose,
}: {
  readonly name: string;
  readonly onConfirm: () => void;
  readonly onClose: () => void;
}) {
  const [typed, setTyped] = useState('');
  const matches = confirmsName(typed, name);
  const confirm = () => {
    if (!matches) return;
    onConfirm();
    onClose();
  };
  return createPortal(
    <div
      className="fixed inset-0 z-[70] flex items-center justify-center p-6"
      style={{ background: surfaces.overlay.background }}
      onClick={(event) => event.target === event.currentTarget && onClose()}
    >
      <div
        role="alertdialog"
        aria-modal="true"
        aria-label="Delete Automation"
        className="flex w-full max-w-[420px] flex-col gap-3 rounded-[14px] p-5"
        style={{
          background: surfaces.modal.background,
          border: `1px solid ${palette.border2}`,
          boxShadow: shadows.modal,
        }}
      >
        <h2 className="text-[15px] font-semibold" style={{ color: palette.heading }}>
          Delete Automation
        </h2>
        <p className="text-sm" style={{ color: palette.body }}>
          This will permanently delete <strong>{name}</strong> and its linked webhook. This cannot be undone.
        </p>
        <p className="text-xs" style={{ color: palette.muted }}>
          Type “{name}” to confirm
        </p>
        <TextInput
          label="Name to confirm"
          autoFocus
          placeholder={name}
          value={typed}
          onChange={(event) => setTyped(event.target.value)}
          onKeyDown={(event) => event.key === 'Enter' && confirm()}
          className="rounded border px-3 py-2 text-sm"
          style={{ background: 'var(--panel-2)', borderColor: palette.border2 }}
        />
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!matches} onClick={confirm} style={{ background: palette.red, color: palette.heading }}>
            Delete
          </Button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
