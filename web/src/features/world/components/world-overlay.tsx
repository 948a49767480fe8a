// What stands over the whole world, the brain's layer included: the focused
// companion's card, the switcher 74 px above the bottom, and the space bar
// for voice. Drawn above the brain layer so nothing laid over the globe can
// cover the switcher.
import { useVoiceSpaceKey } from '../hooks/use-voice-space-key';
import { FocusCardView } from './focus-card-view';
import { FocusCarousel } from './focus-carousel';

export const SWITCHER_BOTTOM = 74;

export function WorldOverlay({ cardHidden = false }: { readonly cardHidden?: boolean }) {
  useVoiceSpaceKey();
  return (
    <>
      <div className="pointer-events-auto">
        <FocusCardView hidden={cardHidden} />
      </div>
      <div
        data-world-switcher
        className="pointer-events-none absolute inset-x-0 flex justify-center"
        style={{ bottom: SWITCHER_BOTTOM }}
      >
        <div className="pointer-events-auto">
          <FocusCarousel />
        </div>
      </div>
    </>
  );
}
