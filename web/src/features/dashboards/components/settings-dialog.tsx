// "Settings" of a dashboard: the theme still to come, and deleting it behind a confirmation.
import { Button, ModalFrame } from '../../../components/ui';
import { palette } from '../../../lib/kit';

export interface SettingsDialogProps {
  readonly dashboard: { readonly name: string; readonly viewType: string };
  readonly confirming: boolean;
  readonly deleting: boolean;
  readonly onConfirm: (open: boolean) => void;
  readonly onDelete: () => void;
  readonly onClose: () => void;
}

export function SettingsDialog({ dashboard, confirming, deleting, onConfirm, onDelete, onClose }: SettingsDialogProps) {
  const kind = dashboard.viewType === 'canvas' ? 'canvas' : 'dashboard';
  return (
    <>
      <ModalFrame title="Settings" onClose={onClose} width={440}>
        <div className="flex flex-col gap-5">
          <section className="flex items-center justify-between">
            <h3 className="text-[13px] font-medium" style={{ color: palette.heading }}>
              Dashboard Theme
            </h3>
            <span className="text-[12px]" style={{ color: palette.muted }}>
              Coming in v1.1
            </span>
          </section>
          <Button
            variant="secondary"
            onClick={() => onConfirm(true)}
            style={{ color: palette.red, borderColor: 'rgba(239,68,68,0.4)' }}
          >
            Delete Dashboard
          </Button>
        </div>
      </ModalFrame>
      {confirming && (
        <ModalFrame
          title={`Delete this ${kind}?`}
          onClose={() => onConfirm(false)}
          width={400}
          busy={deleting}
          footer={
            <>
              <Button variant="secondary" disabled={deleting} onClick={() => onConfirm(false)}>
                Cancel
              </Button>
              <Button busy={deleting} onClick={onDelete} style={{ background: palette.red, color: palette.heading }}>
                Delete
              </Button>
            </>
          }
        >
          <p className="text-[13px]" style={{ color: palette.body }}>
            {dashboard.name} will be permanently deleted. This cannot be undone.
          </p>
        </ModalFrame>
      )}
    </>
  );
}
