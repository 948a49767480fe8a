// The soft light around orbs and streams: one bloom pass after the scene,
// its values eased each frame towards the blend the crossing asks for.
import { useFrame } from '@react-three/fiber';
import { Bloom, EffectComposer } from '@react-three/postprocessing';
import type { BloomEffect } from 'postprocessing';
import { useRef, useState } from 'react';
import { worldCrossing } from '../../../lib/world/occupant-crossing';
import { bloomGoal, stepBloom, type BloomValues } from './stage-rules';

/** Writes `values` into the effect's luminance pass, strength and blur. */
function apply(effect: BloomEffect, values: BloomValues): void {
  effect.luminanceMaterial.threshold = values.threshold;
  effect.luminanceMaterial.smoothing = values.smoothing;
  effect.intensity = values.intensity;
  effect.mipmapBlurPass.radius = values.radius;
}

export default function StageBloom() {
  const effect = useRef<BloomEffect>(null);
  const [start] = useState(() => bloomGoal(worldCrossing.state));
  const applied = useRef<BloomValues>(start);

  useFrame((_, delta) => {
    applied.current = stepBloom(applied.current, bloomGoal(worldCrossing.state), delta);
    if (effect.current) apply(effect.current, applied.current);
  }, -1);

  return (
    <EffectComposer multisampling={0}>
      <Bloom
        ref={effect}
        mipmapBlur
        luminanceThreshold={start.threshold}
        luminanceSmoothing={start.smoothing}
        intensity={start.intensity}
        radius={start.radius}
      />
    </EffectComposer>
  );
}
