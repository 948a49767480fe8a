// One agent's orb as a scene object: a sphere of glowing points in its
// theme's colours. React builds the points when their count changes; every
// frame the orb only eases its levels and writes uniforms, and the vertex
// stage moves the points.
import { useFrame } from '@react-three/fiber';
import { useEffect, useLayoutEffect, useMemo, useRef } from 'react';
import { useStore } from 'zustand';
import {
  AdditiveBlending,
  BufferAttribute,
  BufferGeometry,
  Color,
  LinearSRGBColorSpace,
  ShaderMaterial,
  Vector3,
  type Group,
  type Points,
} from 'three';
import { graphicsStore } from '../../stores/graphics-store';
import { getThemeForAgent } from '../../stores/orb-themes';
import { voiceAmplitudeRaw } from '../../stores/voice-store';
import {
  dimplesInOrbFrame,
  fibonacciLayout,
  groupRotation,
  orbBrightness,
  orbPointScale,
  orbRipple,
  particleCount,
  stepSpin,
  stepThinking,
  stepVoice,
  type Direction,
  type OrbTier,
} from './orb-rules';
import { ORB_MAX_DIMPLES, orbFragmentShader, orbVertexShader } from './orb-shaders';

export interface AgentOrbProps {
  /** The theme key. */
  readonly agentId: string;
  readonly tier?: OrbTier;
  readonly position?: Direction;
  readonly radius?: number;
  readonly noiseAmp?: number;
  readonly brightness?: number;
  /** 0..1, given by the caller. */
  readonly voiceAmplitude?: number;
  /** Take the voice level from the live voice connection instead, every frame. */
  readonly liveVoice?: boolean;
  readonly thinking?: boolean;
  /** 0 = still inside the parent, 1 = fully formed. */
  readonly birthProgress?: number;
  /** 0 = whole, 1 = gone. */
  readonly dissolve?: number;
  readonly parentPos?: Direction;
  readonly birthOrigin?: Direction;
  /** Seconds: shifts the ripple so siblings do not move in step. */
  readonly timeOffset?: number;
  /** Up to 8 world-space unit vectors where children leave. */
  readonly dimpleDirections?: readonly Direction[];
  /** 0..1: the light burst at the dimples. */
  readonly birthSweep?: number;
  readonly focused?: boolean;
  /** Brightness and point-size factor of an unfocused orb. */
  readonly crisp?: number;
  /** Inputs a scene changes every frame without re-rendering; read each frame over the props. */
  readonly frameInputs?: { readonly current: FrameInputs };
}

export type FrameInputs = {
  -readonly [
    K in 'noiseAmp' | 'brightness' | 'birthProgress' | 'dissolve' | 'parentPos' | 'timeOffset'
  ]?: AgentOrbProps[K];
};

const ORIGIN: Direction = [0, 0, 0];

/** The points of `count` particles: the layout serves as both the current and the base position. */
export function orbGeometry(count: number): BufferGeometry {
  const { positions, ids } = fibonacciLayout(count);
  const geometry = new BufferGeometry();
  const position = new BufferAttribute(positions, 3);
  geometry.setAttribute('position', position);
  geometry.setAttribute('aBase', position);
  geometry.setAttribute('aId', new BufferAttribute(ids, 1));
  return geometry;
}

export function orbMaterial(): ShaderMaterial {
  return new ShaderMaterial({
    vertexShader: orbVertexShader,
    fragmentShader: orbFragmentShader,
    uniforms: {
      uTime: { value: 0 },
      uRadius: { value: 1.5 },
      uVoice: { value: 0 },
      uRipple: { value: 0 },
      uBrightness: { value: 1 },
      uBirth: { value: 1 },
      uDissolve: { value: 0 },
      uParentPos: { value: new Vector3() },
      uBirthOrigin: { value: new Vector3() },
      uEquator: { value: new Color() },
      uPole: { value: new Color() },
      uBurst: { value: 0 },
      uPointScale: { value: 1 },
      uDimples: { value: Array.from({ length: ORB_MAX_DIMPLES }, () => new Vector3()) },
      uDimpleCount: { value: 0 },
    },
    blending: AdditiveBlending,
    transparent: true,
    depthWrite: false,
    toneMapped: false,
  });
}

/** A theme colour as it is written: the shader adds light in the display's own values. */
const setColour = (target: Color, hex: string) => target.setStyle(hex, LinearSRGBColorSpace);

export function AgentOrb(props: AgentOrbProps) {
  const { tier = 1, position = ORIGIN } = props;
  const density = useStore(graphicsStore, (state) => state.particleDensity);
  const count = particleCount(tier, density);
  const geometry = useMemo(() => orbGeometry(count), [count]);
  const material = useMemo(() => orbMaterial(), []);
  const group = useRef<Group>(null);
  const cloud = useRef<Points>(null);
  // The latest inputs, read by the frame loop without re-rendering.
  const inputs = useRef(props);
  const levels = useRef({ thinking: 0, voice: 0, spin: 0 });
  const colours = useRef({ equator: '', pole: '' });

  useLayoutEffect(() => {
    inputs.current = props;
  });

  useEffect(() => () => geometry.dispose(), [geometry]);
  useEffect(() => () => material.dispose(), [material]);

  useFrame((state, dt) => {
    const orb = group.current;
    const points = cloud.current;
    if (!orb || !points) return;
    const {
      agentId,
      radius = 1.5,
      noiseAmp = 0.06,
      brightness = 1,
      voiceAmplitude = 0,
      liveVoice = false,
      thinking = false,
      birthProgress = 1,
      dissolve = 0,
      parentPos = ORIGIN,
      birthOrigin = ORIGIN,
      timeOffset = 0,
      dimpleDirections,
      birthSweep = 0,
      focused = false,
      crisp = 1,
    } = { ...inputs.current, ...inputs.current.frameInputs?.current };
    const t = state.clock.elapsedTime;
    const level = levels.current;
    level.thinking = stepThinking(level.thinking, thinking, dt);
    level.spin = stepSpin(level.spin, dt, level.thinking, birthProgress);
    const rotation = groupRotation(t, level.spin);
    orb.rotation.y = rotation;
    level.voice = stepVoice(level.voice, liveVoice ? voiceAmplitudeRaw : voiceAmplitude);

    const look = { brightness, focused, crisp, liveVoice, noiseAmp };
    const theme = getThemeForAgent(agentId);
    const u = (points.material as ShaderMaterial).uniforms;
    u.uTime!.value = t + timeOffset;
    u.uRadius!.value = radius;
    u.uVoice!.value = level.voice;
    u.uRipple!.value = orbRipple(look, level);
    u.uBrightness!.value = orbBrightness(look, level, theme.brightness);
    u.uBirth!.value = birthProgress;
    u.uDissolve!.value = dissolve;
    (u.uParentPos!.value as Vector3).set(...parentPos);
    (u.uBirthOrigin!.value as Vector3).set(...birthOrigin);
    // Re-read every frame, so a theme registered anew recolours a living orb.
    if (colours.current.equator !== theme.equator) {
      setColour(u.uEquator!.value as Color, theme.equator);
      colours.current.equator = theme.equator;
    }
    if (colours.current.pole !== theme.pole) {
      setColour(u.uPole!.value as Color, theme.pole);
      colours.current.pole = theme.pole;
    }
    u.uBurst!.value = birthSweep;
    u.uPointScale!.value = orbPointScale(look);
    const dimples = dimplesInOrbFrame(dimpleDirections, rotation);
    const slots = u.uDimples!.value as Vector3[];
    dimples.directions.forEach((direction, i) => slots[i]!.set(...direction));
    u.uDimpleCount!.value = dimples.count;
  });

  return (
    <group ref={group} position={position as [number, number, number]}>
      <points ref={cloud} geometry={geometry} material={material} frustumCulled={false} dispose={null} />
    </group>
  );
}
