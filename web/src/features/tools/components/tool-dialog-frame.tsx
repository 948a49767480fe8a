// The frame both tool dialogs share: fields, the credentials note, Cancel and save.
import type { ReactNode } from 'react';
import { palette } from '../../../lib/kit';
import { Button, ModalFrame } from '../../../components/ui';

export const CREDENTIALS_NOTE = 'Credentials are encrypted with Fernet and scoped to your account via RLS.';

export function ToolDialogFrame({
  title,
  saveLabel,
  canSave,
  busy,
  onSave,
  onClose,
  children,
}: {
  readonly title: string;
  readonly saveLabel: string;
  readonly canSave: boolean;
  readonly busy: boolean;
  readonly onSave: () => void;
  readonly onClose: () => void;
  readonly children: ReactNode;
}) {
  return (
    <ModalFrame
      title={title}
      onClose={onClose}
      footer={
        <>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!canSave} busy={busy} busyLabel="Saving..." onClick={onSave}>
            {saveLabel}
          </Button>
        </>
      }
    >
      <div className="flex flex-col gap-4">
        {children}
        <p className="text-[11px]" style={{ color: palette.muted }}>
          {CREDENTIALS_NOTE}
        </p>
      </div>
    </ModalFrame>
  );
}
