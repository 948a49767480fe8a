// Asks before a member leaves the board; it can come back from "Archived".
import { Button } from '../../../components/ui';
import { palette, shadows, surfaces } from '../../../lib/kit';
import type { TopologyNode } from '../hooks/tree';

export interface ArchiveConfirmProps {
  readonly node: TopologyNode;
  readonly busy: boolean;
  readonly onCancel: () => void;
  readonly onArchive: () => void;
}

export function ArchiveConfirm({ node, busy, onCancel, onArchive }: ArchiveConfirmProps) {
  const heading = node.role === 'bot' ? 'Archive Bot' : 'Archive Companion';
  return (
    <div
      className="absolute inset-0 z-30 flex items-center justify-center"
      style={{ background: surfaces.overlay.background }}
      onMouseDown={(event) => event.stopPropagation()}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="topology-archive-heading"
        className="flex w-[360px] flex-col gap-4 rounded-2xl p-5"
        style={{
          background: surfaces.modal.background,
          border: `1px solid ${palette.border2}`,
          boxShadow: shadows.modal,
        }}
      >
        <h3 id="topology-archive-heading" className="text-base font-semibold" style={{ color: palette.heading }}>
          {heading}
        </h3>
        <p className="text-sm" style={{ color: palette.body }}>
          {node.name} will be removed from your configuration but can be restored from the Archived panel.
        </p>
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={onCancel}>
            Cancel
          </Button>
          <Button busy={busy} onClick={onArchive}>
            Archive
          </Button>
        </div>
      </div>
    </div>
  );
}
