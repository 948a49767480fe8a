// The streams between companions' orbs: each a particle stream from its
// source (the lead when none is named) to a head travelling to the target,
// with a thin bright core while it is strong.
import { useFrame } from '@react-three/fiber';
import { useEffect, useMemo } from 'react';
import { accentOfAgent } from '../../../stores/orb-themes';
import { useSwarmStore } from '../../../stores/swarm-store';
import { ParticleStream } from './particle-stream';
import { entryOf, leadOf, poseOf, type StageFrame } from './stage-frame';
import { useIds } from './use-ids';
import { ORB_NOISE, streamLooks } from './stage-rules';

const STREAM_BRIGHTNESS = 0.6;

function OrchestratorStream({ id, frame }: { readonly id: string; readonly frame: StageFrame }) {
  const [body, core] = useMemo(() => [new ParticleStream(), new ParticleStream()], []);
  useEffect(
    () => () => {
      body.dispose();
      core.dispose();
    },
    [body, core],
  );

  useFrame(() => {
    const swarm = useSwarmStore.getState();
    const cone = swarm.orchestratorCones.find((candidate) => candidate.id === id);
    const source =
      cone?.sourceId === undefined ? leadOf(swarm.orchestrators) : entryOf(swarm.orchestrators, cone.sourceId);
    const target = cone ? entryOf(swarm.orchestrators, cone.targetId) : undefined;
    if (!cone || !source || !target) {
      body.show(false);
      core.show(false);
      return;
    }
    const from = poseOf(frame, source);
    const to = poseOf(frame, target);
    const p = cone.progress;
    const head: [number, number, number] = [
      from.position[0] + (to.position[0] - from.position[0]) * p,
      from.position[1] + (to.position[1] - from.position[1]) * p,
      from.position[2] + (to.position[2] - from.position[2]) * p,
    ];
    const looks = streamLooks(cone.fade, STREAM_BRIGHTNESS, ORB_NOISE);
    [body, core].forEach((stream, i) => {
      const look = looks[i];
      stream.show(look !== undefined);
      if (!look) return;
      stream.update({
        from: from.position,
        fromRadius: from.radius,
        to: head,
        toRadius: to.radius,
        fromColor: accentOfAgent(source.id),
        toColor: accentOfAgent(target.id),
        birth: 1,
        front: cone.fade,
        brightness: look.brightness,
        noise: look.noise,
        time: frame.time,
        radiusScale: look.radiusScale,
      });
    });
  });

  return (
    <>
      <primitive object={body.points} />
      <primitive object={core.points} />
    </>
  );
}

export function OrchestratorStreams({ frame }: { readonly frame: StageFrame }) {
  const ids = useIds((state) => state.orchestratorCones);
  return ids.map((id) => <OrchestratorStream key={id} id={id} frame={frame} />);
}
