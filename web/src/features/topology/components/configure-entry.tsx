// "Configure" on the signed-in page: opens the team board over the whole
// window until the application shell shows it as a view of its own.
import { useState } from 'react';
import { createPortal } from 'react-dom';
import { Button } from '../../../components/ui';
import { palette } from '../../../lib/kit';
import { TopologyView } from './topology-view';

export function ConfigureEntry() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <p className="text-sm" style={{ color: palette.secondary }}>
        Your companions and bots, as a board you can arrange and grow.
      </p>
      <Button onClick={() => setOpen(true)}>Configure</Button>
      {/* On the page's body: the section's glass would hold a fixed box inside itself. */}
      {open &&
        createPortal(
          <div className="fixed inset-0 z-50" role="dialog" aria-modal="true" aria-label="Configure">
            <TopologyView onClose={() => setOpen(false)} />
          </div>,
          document.body,
        )}
    </>
  );
}
