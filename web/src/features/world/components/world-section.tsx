// The world on the signed-in page until the application shell holds it: the
// stage's box with the 2D notice, the focused companion's card and the
// switcher, and the space bar for voice, over the sea. The 3D stage and its
// 2D stand-in mount in the box's surface as they come.
import { palette } from '../../../lib/kit';
import { FlowWaveBackdrop } from '../../../components/world/flow-wave-backdrop';
import { WorldSurface } from '../../../components/world/world-surface';
import { useVoiceSpaceKey } from '../hooks/use-voice-space-key';
import { FocusCardView } from './focus-card-view';
import { FocusCarousel } from './focus-carousel';
import { WorldOrb, WorldOrbStandIn } from './world-orb';

export const WORLD_BOX_HEIGHT = 480;

export function WorldSection() {
  useVoiceSpaceKey();
  return (
    <div
      data-world-box
      className="relative overflow-hidden rounded-[10px]"
      style={{
        height: WORLD_BOX_HEIGHT,
        background: `radial-gradient(ellipse at 50% 40%, rgba(255,255,255,0.04), ${palette.page} 70%)`,
        border: `1px solid ${palette.border}`,
      }}
    >
      <FlowWaveBackdrop depth="world" />
      <WorldSurface withNotice fallback={<WorldOrbStandIn />}>
        <WorldOrb />
      </WorldSurface>
      <FocusCardView />
      <div data-world-switcher className="absolute inset-x-0 flex justify-center" style={{ bottom: 28 }}>
        <FocusCarousel />
      </div>
    </div>
  );
}
