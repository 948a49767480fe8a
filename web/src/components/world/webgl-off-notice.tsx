// Tells the user, once per machine, that this computer shows the world in 2D
// and that nothing else is missing.
import { useState, type CSSProperties } from 'react';
import { fonts, palette } from '../../lib/kit';
import { ConsentCardChrome } from '../consent-card/consent-card-chrome';
import { usePlatformWords } from '../../lib/page/host-platform';
import { pageStorage, type KeyValueStorage } from '../../lib/page/page-storage';

export const WEBGL_NOTICE_DISMISSED_KEY = 'olvy_webgl_off_notice_dismissed';

/** False as well when storage cannot be read. */
export function webglNoticeDismissed(storage: KeyValueStorage = pageStorage): boolean {
  return storage.get(WEBGL_NOTICE_DISMISSED_KEY) === '1';
}

export function webglNoticeCopy(machineTitle: string): { title: string; body: string } {
  return {
    title: 'The 3D world is off',
    body: `${machineTitle} can't draw the 3D world, so you're seeing a simpler view. Chat, voice and everything else work as usual.`,
  };
}

const overlay: CSSProperties = {
  position: 'absolute',
  top: 72,
  left: '50%',
  transform: 'translateX(-50%)',
  width: 340,
  maxWidth: 'calc(100% - 32px)',
  zIndex: 20,
  pointerEvents: 'none',
};

const gotIt: CSSProperties = {
  alignSelf: 'flex-end',
  // The overlay lets the world take the pointer; the button takes it back.
  pointerEvents: 'auto',
  cursor: 'pointer',
  padding: '5px 10px',
  borderRadius: 6,
  fontFamily: fonts.mono,
  fontSize: 10,
  fontWeight: 700,
  textTransform: 'uppercase',
  letterSpacing: '0.08em',
  background: palette.surface,
  border: `1px solid ${palette.border2}`,
  color: palette.secondary,
};

export function WebGLOffNotice() {
  const { thisMachineTitle } = usePlatformWords();
  // A dismissal that cannot be stored still hides the notice in this view.
  const [dismissed, setDismissed] = useState(() => webglNoticeDismissed());
  if (dismissed) return null;
  const copy = webglNoticeCopy(thisMachineTitle);
  const dismiss = () => {
    pageStorage.set(WEBGL_NOTICE_DISMISSED_KEY, '1');
    setDismissed(true);
  };
  return (
    <div style={overlay}>
      {/* A notice, not a question: the card's buttons are hidden and either key dismisses it. */}
      <ConsentCardChrome
        agentName={copy.title}
        summary={copy.body}
        state="pending"
        hideButtons
        allowLabel="Got it"
        declineLabel="Got it"
        onAllow={dismiss}
        onDecline={dismiss}
      >
        <button type="button" style={gotIt} onClick={dismiss}>
          Got it
        </button>
      </ConsentCardChrome>
    </div>
  );
}
