// The companion world behind the personal shell: the sea, then the 3D stage
// where it can be drawn (else the 2D orb and the notice that 3D is off), and
// the shop when the marketplace is in front. Mounted once and kept.
import { Canvas } from '@react-three/fiber';
import { lazy, Suspense, useEffect, useRef } from 'react';
import { FlowWaveBackdrop } from '../../../components/world/flow-wave-backdrop';
import { WorldSurface } from '../../../components/world/world-surface';
import { REDUCED_MOTION, useMediaQuery } from '../../../lib/page/media-query';
import { useSeen } from '../../../lib/page/on-screen';
import { useWebGLUsable } from '../../../lib/page/webgl';
import { useGraphicsSettings, worldCanvasOptions } from '../../../stores/graphics-store';
import { ShopPanel } from './shop-panel';
import { useDrawnWorkers } from './stage-frame';
import { useCrossingRequests, useDispatchVisuals, useRosterSync, useWorkerTheme } from './stage-hooks';
import { StageScene } from './stage-scene';
import { WorldStandIn } from './world-stand-in';

// The post-processing code loads only where 3D is drawn with bloom on.
const StageBloom = lazy(() => import('./stage-bloom'));

const CAMERA = { position: [0, 0.8, 5.5] as [number, number, number], fov: 50, near: 0.1, far: 200 };

function StageCanvas() {
  const holder = useRef<HTMLDivElement>(null);
  const seen = useSeen(holder);
  const options = worldCanvasOptions(useGraphicsSettings());
  return (
    <div ref={holder} data-stage-canvas className="absolute inset-0">
      <Canvas
        frameloop={seen ? 'always' : 'never'}
        // The drawing buffer's options hold for a context's life.
        key={String(options.antialias)}
        dpr={[options.dpr[0], options.dpr[1]]}
        gl={{ antialias: options.antialias, powerPreference: options.powerPreference, alpha: true }}
        camera={CAMERA}
        eventSource={document.body}
        eventPrefix="client"
      >
        <StageScene />
        {options.bloom && (
          <Suspense fallback={null}>
            <StageBloom />
          </Suspense>
        )}
      </Canvas>
    </div>
  );
}

export default function SwarmStage({ className }: { readonly className?: string }) {
  const usable = useWebGLUsable();
  const reduced = useMediaQuery(REDUCED_MOTION, false);
  useRosterSync();
  useWorkerTheme();
  useDispatchVisuals();
  useCrossingRequests(reduced || !usable);
  // A hovered orb's pointer must not outlive the stage.
  useEffect(
    () => () => {
      document.body.style.cursor = '';
    },
    [],
  );
  const workers = useDrawnWorkers((state) => state.ids.join(' '));
  return (
    <div data-swarm-stage data-worker-orbs={workers} className={`absolute inset-0 ${className ?? ''}`}>
      <FlowWaveBackdrop depth="world" />
      <WorldSurface withNotice fallback={<WorldStandIn />}>
        <StageCanvas />
      </WorldSurface>
      <ShopPanel />
    </div>
  );
}
