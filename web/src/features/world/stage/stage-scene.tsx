// The stage's 3D scene: the companions on their slots, the camera gliding to
// the layout's view, the crossing between occupants, and every frame the
// decay and progress of the dispatch visuals. React rebuilds the tree only
// when the roster, the layout or the stream and orb lists change; everything
// that moves is written in the frame loop.
import { useFrame, useThree } from '@react-three/fiber';
import { useEffect, useMemo, useRef, useState } from 'react';
import { Vector3, type Group } from 'three';
import { REDUCED_MOTION, useMediaQuery } from '../../../lib/page/media-query';
import { computeSlotLayout } from '../../../lib/world/focus-slot';
import {
  occupantDistances,
  occupantVisible,
  publishWorldCrossing,
  stepCrossing,
  worldCrossing,
} from '../../../lib/world/occupant-crossing';
import { useSwarmStore, type SwarmFields } from '../../../stores/swarm-store';
import { CompanionOrb } from './companion-orb';
import { stepUnlessHeld } from './motion-hold';
import { OrchestratorStreams } from './orchestrator-streams';
import { SpawnedOrbs } from './spawned-orbs';
import { StageFrame } from './stage-frame';
import {
  cameraEase,
  cameraGoal,
  decayFlash,
  decayPulses,
  enterSlot,
  ORB_RADIUS,
  retargetSlot,
  stepSlot,
  stepSpawnedOrb,
  stepStreams,
} from './stage-rules';

/** The companions (no occupant kind), and which of them is in focus; an occupant in focus keeps the last one. */
function useCompanions() {
  const roster = useSwarmStore((state) => state.orchestrators);
  const focusIndex = useSwarmStore((state) => state.focusIndex);
  const companions = useMemo(() => roster.filter((entry) => entry.kind === undefined), [roster]);
  const [lastFocused, setLastFocused] = useState(0);
  const focused = roster[focusIndex];
  const at = focused?.kind === undefined ? companions.findIndex((entry) => entry.id === focused?.id) : -1;
  if (at >= 0 && at !== lastFocused) setLastFocused(at);
  const companionFocus = Math.min(at >= 0 ? at : lastFocused, Math.max(0, companions.length - 1));
  return { roster, focusIndex, companions, companionFocus };
}

export function StageScene() {
  const { roster, focusIndex, companions, companionFocus } = useCompanions();
  const reduced = useMediaQuery(REDUCED_MOTION, false);
  const size = useThree((state) => state.size);
  const aspect = size.height > 0 ? size.width / size.height : 16 / 9;
  const layout = computeSlotLayout(companions.length, companionFocus, aspect);

  useEffect(() => {
    worldCrossing.distances = occupantDistances(layout.slots, aspect);
  }, [layout, aspect]);

  // Where each companion is and is going; kept across renders.
  const [frame] = useState(() => new StageFrame());
  useEffect(() => {
    const { motions } = frame;
    const first = motions.size === 0;
    companions.forEach((entry, index) => {
      const slot = layout.slots[index];
      if (!slot) return;
      const known = motions.get(entry.id);
      motions.set(
        entry.id,
        known ? retargetSlot(known, slot, reduced) : enterSlot(slot, index, first && index === 0, reduced),
      );
    });
    const ids = new Set(companions.map((entry) => entry.id));
    for (const id of motions.keys()) if (!ids.has(id)) motions.delete(id);
  }, [companions, layout, reduced, frame]);

  const camera = useThree((state) => state.camera);
  const gl = useThree((state) => state.gl);
  const look = useRef<Vector3 | null>(null);
  const group = useRef<Group>(null);

  useFrame((_, frameDelta) => {
    const delta = stepUnlessHeld(gl.domElement.closest('[data-swarm-stage]'), frameDelta);
    frame.advance(delta);
    const { state: crossing, distances } = worldCrossing;
    stepCrossing(crossing, delta, distances);
    publishWorldCrossing();

    const offset = crossing.offsets.olvy;
    for (const [id, motion] of frame.motions) {
      const moved = stepSlot(motion, delta);
      frame.motions.set(id, moved);
      const p = moved.position;
      frame.poses.set(id, { position: [p[0] + offset, p[1], p[2]], radius: ORB_RADIUS * moved.scale });
    }
    if (group.current) {
      group.current.position.x = offset;
      group.current.visible = occupantVisible(crossing, 'olvy');
    }

    advanceVisuals(delta);

    const goal = cameraGoal(layout);
    if (look.current === null) {
      look.current = new Vector3(...goal.look);
      camera.position.set(...goal.position);
    } else {
      const ease = cameraEase(delta);
      camera.position.lerp(new Vector3(...goal.position), ease.move);
      look.current.lerp(new Vector3(...goal.look), ease.look);
    }
    camera.lookAt(look.current);
  }, -1);

  return (
    <>
      <fogExp2 attach="fog" args={['#0a0a0c', 0.009]} />
      <ambientLight intensity={0.15} />
      <pointLight position={[5, 4, 3]} color="#ff6d00" intensity={0.8} distance={20} />
      <pointLight position={[-4, -2, 4]} color="#e91e8c" intensity={0.3} distance={15} />
      <pointLight position={[0, 0, -5]} color="#ff8c42" intensity={0.2} distance={12} />
      <group ref={group}>
        {companions.map((entry, index) => (
          <CompanionOrb
            key={entry.id}
            entry={entry}
            focused={roster[focusIndex]?.id === entry.id}
            slotScale={layout.slots[index]?.scale ?? 1}
            frame={frame}
          />
        ))}
      </group>
      <OrchestratorStreams frame={frame} />
      <SpawnedOrbs frame={frame} />
    </>
  );
}

/** The swarm store's pulses, streams and spawned orbs one frame on; written only when something changed. */
function advanceVisuals(delta: number) {
  const swarm = useSwarmStore.getState();
  const patch: Partial<SwarmFields> = {};
  const pulses = decayPulses(swarm.dispatchPulses, delta);
  if (pulses) patch.dispatchPulses = pulses;
  if (swarm.olvDispatchFlash > 0) patch.olvDispatchFlash = decayFlash(swarm.olvDispatchFlash, delta);
  if (swarm.orchestratorCones.length > 0) patch.orchestratorCones = stepStreams(swarm.orchestratorCones, delta);
  const returned: string[] = [];
  if (swarm.spawnedOrbs.length > 0) {
    const orbs = [];
    for (const orb of swarm.spawnedOrbs) {
      const step = stepSpawnedOrb(orb, delta);
      if (step.returned) returned.push(orb.parentId);
      if (step.orb) orbs.push(step.orb);
    }
    patch.spawnedOrbs = orbs;
  }
  if (Object.keys(patch).length > 0) useSwarmStore.setState(patch);
  for (const parentId of returned) useSwarmStore.getState().markWorkerReturnArrived(parentId);
}
