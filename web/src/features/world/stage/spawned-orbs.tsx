// The worker and sub-agent orbs: each grows out of its parent along its
// spawn offset, turns with its siblings about the parent, is joined to the
// parent by a stream while it forms, and a dissolving worker sends a stream
// back. A click on a worker opens its work order.
import { useFrame, type ThreeEvent } from '@react-three/fiber';
import { useEffect, useMemo, useRef } from 'react';
import type { Group } from 'three';
import { AgentOrb, type FrameInputs } from '../../../components/world/agent-orb';
import { accentOfAgent, WORKER_THEME_ID } from '../../../stores/orb-themes';
import { useSwarmStore, type SpawnedOrb } from '../../../stores/swarm-store';
import { ParticleStream } from './particle-stream';
import { poseOf, useDrawnWorkers, type StageFrame } from './stage-frame';
import { ORB_RADIUS, SPAWN_NOISE, spawnedLook } from './stage-rules';
import { useIds } from './use-ids';
import { useWorkerOrbPoints } from './worker-orb-points';

/** Radians per second the orbs of one parent turn about it. */
const GROUP_SPIN = 0.15;

const orbById = (id: string): SpawnedOrb | undefined =>
  useSwarmStore.getState().spawnedOrbs.find((orb) => orb.id === id);

function SpawnedOrbView({ id, frame }: { readonly id: string; readonly frame: StageFrame }) {
  // What never changes in an orb's life.
  const fixed = useMemo(() => orbById(id), [id]);
  const group = useRef<Group>(null);
  const inputs = useRef<FrameInputs>({});
  const stream = useMemo(() => new ParticleStream(), []);
  useEffect(() => () => stream.dispose(), [stream]);
  useEffect(() => () => void frame.workerPositions.delete(id), [frame, id]);

  useFrame(() => {
    const orb = orbById(id);
    const parent = orb && useSwarmStore.getState().orchestrators.find((entry) => entry.id === orb.parentId);
    if (!orb || !parent || !group.current) {
      stream.show(false);
      frame.workerPositions.delete(id);
      return;
    }
    const look = spawnedLook(orb);
    const pose = poseOf(frame, parent);
    const scale = (pose.radius / ORB_RADIUS) * look.reach;
    const dx = (orb.position[0] - parent.position[0]) * scale;
    const dy = (orb.position[1] - parent.position[1]) * scale;
    const dz = (orb.position[2] - parent.position[2]) * scale;
    const turn = GROUP_SPIN * frame.time;
    const at: [number, number, number] = [
      pose.position[0] + dx * Math.cos(turn) + dz * Math.sin(turn),
      pose.position[1] + dy,
      pose.position[2] - dx * Math.sin(turn) + dz * Math.cos(turn),
    ];
    group.current.position.set(...at);
    if (orb.isWorker) frame.workerPositions.set(id, { at, parent: pose.position });
    Object.assign(inputs.current, {
      brightness: look.brightness,
      birthProgress: orb.birthProgress,
      dissolve: orb.dissolve,
      timeOffset: look.timeOffset,
    });
    const parentColor = accentOfAgent(parent.id);
    const childColor = accentOfAgent(orb.isWorker ? WORKER_THEME_ID : orb.agentId);
    const common = { brightness: look.brightness, noise: SPAWN_NOISE, time: frame.time + look.timeOffset };
    if (look.outgoing) {
      stream.show(true);
      stream.update({
        ...common,
        from: pose.position,
        fromRadius: pose.radius / 2,
        to: at,
        toRadius: look.radius,
        fromColor: parentColor,
        toColor: childColor,
        birth: look.outgoing.birth,
        front: look.outgoing.fade,
      });
    } else if (look.returning) {
      stream.show(true);
      stream.update({
        ...common,
        from: at,
        fromRadius: look.radius,
        to: pose.position,
        toRadius: pose.radius / 2,
        fromColor: childColor,
        toColor: parentColor,
        birth: look.returning.birth,
        front: look.returning.front,
      });
    } else {
      stream.show(false);
    }
  });

  if (!fixed) return null;
  const openWorkOrder = (event: ThreeEvent<MouseEvent>) => {
    event.stopPropagation();
    useSwarmStore.getState().openWorkOrder(fixed.taskId);
  };
  const radius = spawnedLook(fixed).radius;
  return (
    <>
      <group ref={group}>
        <AgentOrb
          agentId={fixed.isWorker ? WORKER_THEME_ID : fixed.agentId}
          tier={3}
          radius={radius}
          noiseAmp={SPAWN_NOISE}
          frameInputs={inputs}
        />
        {fixed.isWorker && (
          <mesh onClick={openWorkOrder}>
            <sphereGeometry args={[radius * 1.6, 12, 8]} />
            <meshBasicMaterial transparent opacity={0} depthWrite={false} colorWrite={false} />
          </mesh>
        )}
      </group>
      <primitive object={stream.points} />
    </>
  );
}

export function SpawnedOrbs({ frame }: { readonly frame: StageFrame }) {
  const ids = useIds((state) => state.spawnedOrbs);
  const workerKey = useSwarmStore((state) =>
    state.spawnedOrbs
      .filter((orb) => orb.isWorker)
      .map((orb) => orb.id)
      .join(' '),
  );
  useWorkerOrbPoints(frame);
  // Told once the orbs are in the scene.
  useEffect(() => {
    useDrawnWorkers.setState({ ids: workerKey === '' ? [] : workerKey.split(' ') });
    return () => useDrawnWorkers.setState({ ids: [] });
  }, [workerKey]);
  return ids.map((id) => <SpawnedOrbView key={id} id={id} frame={frame} />);
}
