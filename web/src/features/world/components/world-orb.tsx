// The focused occupant's orb in the world's box until the stage holds the
// world: one orb at the origin, seen by the world camera, over the sea; and
// its 2D stand-in in the occupant's accent where 3D is off.
import { Canvas } from '@react-three/fiber';
import { useRef } from 'react';
import type { Camera } from 'three';
import { AgentOrb } from '../../../components/world/agent-orb';
import { OrbStandIn } from '../../../components/world/orb-stand-in';
import { useSeen } from '../../../lib/page/on-screen';
import { focusSlot } from '../../../lib/world/focus-slot';
import { useGraphicsSettings, worldCanvasOptions } from '../../../stores/graphics-store';
import { useFocusedAccent, useFocusedOrb } from '../hooks/focused-orb';

const layer = { position: 'absolute', inset: 0, pointerEvents: 'none' } as const;

const camera = {
  position: [0, focusSlot.cameraHeight, focusSlot.cameraDistance] as [number, number, number],
  fov: focusSlot.fovDeg,
  near: 0.1,
  far: 100,
};

const lookAtStage = ({ camera: view }: { readonly camera: Camera }) => view.lookAt(...focusSlot.lookAt);

export function WorldOrb() {
  const { id, thinking } = useFocusedOrb();
  const options = worldCanvasOptions(useGraphicsSettings());
  const holder = useRef<HTMLDivElement>(null);
  // The orb moves on its own, so it draws every frame, but only while it can be seen.
  const seen = useSeen(holder);
  return (
    <div ref={holder} data-world-orb style={layer}>
      <Canvas
        frameloop={seen ? 'always' : 'never'}
        // The drawing buffer's options hold for a context's life.
        key={String(options.antialias)}
        dpr={[options.dpr[0], options.dpr[1]]}
        gl={{ antialias: options.antialias, powerPreference: options.powerPreference, alpha: true }}
        camera={camera}
        onCreated={lookAtStage}
      >
        <AgentOrb agentId={id} tier={1} focused radius={focusSlot.baseRadius} thinking={thinking} />
      </Canvas>
    </div>
  );
}

export function WorldOrbStandIn() {
  const accent = useFocusedAccent();
  return (
    // Centred, raised by 6 % of the box's height as the world's own stand-in is.
    <div
      data-world-orb-stand-in
      style={{ ...layer, bottom: '12%', display: 'flex', alignItems: 'center', justifyContent: 'center' }}
    >
      <OrbStandIn color={accent} />
    </div>
  );
}
