// The memory globe in its own canvas: the scene built from the graph, restyled
// as the selection and filters change, and moved frame by frame only while it
// can be seen and motion is on. Loaded on first use, with the 3D code.
import { Canvas, useFrame, useThree } from '@react-three/fiber';
import { useEffect, useMemo, useRef } from 'react';
import { systemClock, type Clock } from '../../../lib/clock';
import { brainColors } from '../../../lib/memory/globe/look';
import { motionOn, stepGlobeClock } from '../../../lib/memory/globe/frame-clock';
import { buildGlobeData, TEMPLATE_UNIT } from '../../../lib/memory/globe/runtime';
import { highlightOf, styleOf } from '../../../lib/memory/globe/style';
import type { GraphEdge, GraphNode } from '../../../lib/memory/model';
import { useSeen } from '../../../lib/page/on-screen';
import { REDUCED_MOTION, useMediaQuery } from '../../../lib/page/media-query';
import { focusSlot } from '../../../lib/world/focus-slot';
import { useBrainFocusStore } from '../../../stores/brain-focus-store';
import { useGraphicsSettings, worldCanvasOptions } from '../../../stores/graphics-store';
import { BRAIN_OCCUPANT_ID } from '../../../stores/swarm-store';
import { getThemeForAgent } from '../../../stores/orb-themes';
import { buildGlobeScene } from './globe-scene';

/** The globe group's scale at zoom 1: the occupant's radius × 0.93. */
const GLOBE_SCALE = focusSlot.baseRadius * 0.93;
const HOME_DISTANCE = 1500 * TEMPLATE_UNIT * GLOBE_SCALE;
const HOME_PHI = Math.acos(55 / Math.hypot(55, 1500));

export interface BrainGlobeSceneProps {
  readonly nodes: readonly GraphNode[];
  readonly edges: readonly GraphEdge[];
  /** Each node's brightness under the filters; missing ids are at full. */
  readonly emphasis: ReadonlyMap<string, number>;
  /** The sky's random source; seeded where a picture must repeat. */
  readonly random?: () => number;
  readonly clock?: Clock;
  readonly zoom?: number;
  /** Told the number of nodes drawn, after each build. */
  readonly onDrawn?: (count: number) => void;
}

export function BrainGlobeScene({
  nodes,
  edges,
  emphasis,
  random = Math.random,
  clock = systemClock,
  zoom = 1,
  onDrawn,
}: BrainGlobeSceneProps) {
  const data = useMemo(() => buildGlobeData(nodes, edges, clock.now()), [nodes, edges, clock]);
  const scene = useMemo(
    () => buildGlobeScene(data, brainColors(getThemeForAgent(BRAIN_OCCUPANT_ID)), random),
    [data, random],
  );
  useEffect(() => () => scene.dispose(), [scene]);
  useEffect(() => onDrawn?.(data.n), [data, onDrawn]);

  const selectedNode = useBrainFocusStore((s) => s.selected);
  const showAllLabels = useBrainFocusStore((s) => s.showAllLabels);
  const motionPaused = useBrainFocusStore((s) => s.motionPaused);
  const reducedMotion = useMediaQuery(REDUCED_MOTION, false);
  const selected = selectedNode ? (data.indexById.get(selectedNode.id) ?? null) : null;
  const hovered: number | null = null;
  const weights = useMemo(() => Float32Array.from(data.nodes, (n) => emphasis.get(n.id) ?? 1), [data, emphasis]);
  const motion = { motionPaused, reducedMotion, documentHidden: false };

  const focusActive = selected !== null || hovered !== null;
  const moving = motionOn(motion);
  useEffect(() => {
    const highlight = highlightOf(data, hovered ?? selected);
    const input = { selected, hovered, highlight, showAllLabels, emphasis: weights };
    scene.restyle(styleOf(data, input), input, moving);
  }, [scene, data, selected, hovered, showAllLabels, weights, moving]);

  const time = useRef(0);
  const camera = useThree((s) => s.camera);
  useFrame((_, delta) => {
    const step = stepGlobeClock(time.current, delta, { ...motion, documentHidden: document.hidden });
    time.current = step.time;
    scene.frame({ time: step.time, dt: step.dt, focusActive, zoom, camera });
  });

  return <primitive object={scene.group} scale={GLOBE_SCALE * zoom} />;
}

const camera = {
  position: [0, HOME_DISTANCE * Math.cos(HOME_PHI), HOME_DISTANCE * Math.sin(HOME_PHI)] as [number, number, number],
  fov: focusSlot.fovDeg,
  near: 0.05,
  far: 100,
};

/** The canvas: it draws only while the brain's layer can be seen. */
export default function MemoryGlobe(props: Omit<BrainGlobeSceneProps, 'zoom'>) {
  const holder = useRef<HTMLDivElement>(null);
  const seen = useSeen(holder);
  const options = worldCanvasOptions(useGraphicsSettings());
  return (
    <div ref={holder} data-brain-globe className="absolute inset-0" style={{ pointerEvents: 'none' }}>
      <Canvas
        frameloop={seen ? 'always' : 'never'}
        key={String(options.antialias)}
        dpr={[options.dpr[0], options.dpr[1]]}
        gl={{ antialias: options.antialias, powerPreference: options.powerPreference, alpha: true }}
        camera={camera}
        style={{ pointerEvents: 'none' }}
        onCreated={({ camera: view }) => view.lookAt(0, 0, 0)}
      >
        <BrainGlobeScene {...props} />
      </Canvas>
    </div>
  );
}
