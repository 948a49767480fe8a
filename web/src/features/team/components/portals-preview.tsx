// Portals for a personal workspace: the page shown dimmed and inert, and a
// click anywhere on it says the feature is coming soon.
import { useState } from 'react';
import { Button, ModalFrame } from '../../../components/ui';
import { systemClock, type Clock } from '../../../lib/clock';
import { palette } from '../../../lib/kit';
import { PortalsPage } from './portals-page';

export const COMING_SOON_TITLE = 'Portals — Coming Soon';

export function PortalsPreview({ clock = systemClock }: { readonly clock?: Clock }) {
  const [notice, setNotice] = useState(false);
  const close = () => setNotice(false);
  // The notice is a sibling of the page: events inside it bubble through React's tree, not to the page.
  return (
    <>
      <div className="relative h-full min-h-0 cursor-pointer overflow-hidden" onClick={() => setNotice(true)}>
        <div
          data-testid="portals-preview"
          aria-hidden
          inert
          className="h-full overflow-hidden select-none"
          style={{ opacity: 0.35, filter: 'grayscale(0.6)', pointerEvents: 'none' }}
        >
          <PortalsPage clock={clock} />
        </div>
      </div>
      {notice ? (
        <ModalFrame
          title={COMING_SOON_TITLE}
          onClose={close}
          width={440}
          footer={<Button onClick={close}>Got it</Button>}
        >
          <p className="text-sm leading-relaxed" style={{ color: palette.body }}>
            Connect your world with other Olvy OS users. Share knowledge, collaborate on projects, and let your
            companions access shared resources — all with mutual consent and full control.
          </p>
        </ModalFrame>
      ) : null}
    </>
  );
}
