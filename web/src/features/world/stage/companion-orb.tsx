// One companion on the stage: its orb at tier 1 on its slot, lit by its own
// accent, emphasised by pulses and arriving streams, and an invisible sphere
// around it: the focused one swallows clicks, the others mark the hovered orb.
import { useFrame, type ThreeEvent } from '@react-three/fiber';
import { useRef } from 'react';
import type { Group, PointLight } from 'three';
import { AgentOrb, type FrameInputs } from '../../../components/world/agent-orb';
import { crispForScale } from '../../../lib/world/focus-slot';
import { accentOfAgent, useOrbThemeVersion } from '../../../stores/orb-themes';
import { useSwarmStore, type RosterEntry } from '../../../stores/swarm-store';
import { useVoiceStore } from '../../../stores/voice-store';
import type { StageFrame } from './stage-frame';
import { arrivalTerm, ORB_RADIUS, orbLook, pulseTerm } from './stage-rules';

export interface CompanionOrbProps {
  readonly entry: RosterEntry;
  readonly focused: boolean;
  readonly slotScale: number;
  readonly frame: StageFrame;
}

export const HIT_RADIUS = 1.2 * ORB_RADIUS;

export function CompanionOrb({ entry, focused, slotScale, frame }: CompanionOrbProps) {
  const group = useRef<Group>(null);
  const light = useRef<PointLight>(null);
  const inputs = useRef<FrameInputs>({});
  const awake = useVoiceStore((state) => state.awake);
  const voiceThinking = useVoiceStore((state) => state.agentState === 'thinking');
  useOrbThemeVersion((state) => state.version);
  const accent = accentOfAgent(entry.id);

  useFrame(() => {
    const motion = frame.motions.get(entry.id);
    if (!motion || !group.current) return;
    group.current.position.set(motion.position[0], motion.position[1], motion.position[2]);
    group.current.scale.setScalar(Math.max(0.001, motion.scale));
    const swarm = useSwarmStore.getState();
    const slug = entry.label.toLowerCase();
    const pulse = swarm.dispatchPulses[entry.id] ?? swarm.dispatchPulses[slug] ?? 0;
    const arriving = swarm.orchestratorCones.filter((cone) => cone.targetId === entry.id || cone.targetId === slug);
    const emphasis = Math.max(
      pulseTerm(entry.orchestrator === true, swarm.olvDispatchFlash, pulse),
      arrivalTerm(arriving),
    );
    const look = orbLook(emphasis, frame.hovered === entry.id, focused);
    inputs.current.noiseAmp = look.noise;
    inputs.current.brightness = look.brightness;
    if (light.current) light.current.intensity = focused ? 0.3 : 0.3 * motion.scale;
  });

  const over = (event: ThreeEvent<PointerEvent>) => {
    event.stopPropagation();
    if (useSwarmStore.getState().worldViewHidden) return;
    frame.hover(entry.id);
    document.body.style.cursor = 'pointer';
  };
  const out = () => {
    if (frame.hovered !== entry.id) return;
    frame.hover(null);
    document.body.style.cursor = '';
  };

  return (
    <group ref={group}>
      <AgentOrb
        agentId={entry.id}
        tier={1}
        radius={ORB_RADIUS}
        focused={focused}
        liveVoice={awake && focused}
        thinking={awake && focused && voiceThinking}
        crisp={crispForScale(slotScale)}
        frameInputs={inputs}
      />
      <pointLight ref={light} color={accent} intensity={0.3} distance={12} decay={2} />
      <mesh
        onClick={focused ? (event) => event.stopPropagation() : undefined}
        onPointerOver={focused ? undefined : over}
        onPointerOut={focused ? undefined : out}
      >
        <sphereGeometry args={[HIT_RADIUS, 16, 12]} />
        <meshBasicMaterial transparent opacity={0} depthWrite={false} colorWrite={false} />
      </mesh>
    </group>
  );
}
