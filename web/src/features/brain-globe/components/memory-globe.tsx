// The memory globe in its own canvas: the scene built from the graph, restyled
// as the selection and filters change, and moved frame by frame only while it
// can be seen and motion is on. Loaded on first use, with the 3D code.
import { Canvas, useFrame, useThree } from '@react-three/fiber';
import { useEffect, useMemo, useRef, useState } from 'react';
import { MathUtils, Matrix4, Quaternion, Vector3, type Group, type PerspectiveCamera } from 'three';
import { systemClock, type Clock } from '../../../lib/clock';
import { brainColors } from '../../../lib/memory/globe/look';
import { motionOn, stepGlobeClock } from '../../../lib/memory/globe/frame-clock';
import { buildGlobeData, TEMPLATE_UNIT, type GlobeData } from '../../../lib/memory/globe/runtime';
import {
  DEFAULT_CAMERA_DISTANCE,
  flightSprings,
  flyTo,
  framingPose,
  HOME_POSE,
  initialOrbit,
  INTRO_POSE,
  jumpTo,
  markInteraction,
  panBy,
  poseOf,
  rotateBy,
  setZoom,
  stepOrbit,
  zoomByWheel,
  type OrbitPose,
  type OrbitState,
  type Vec3,
} from '../../../lib/memory/globe/orbit';
import { highlightOf, styleOf } from '../../../lib/memory/globe/style';
import type { GraphEdge, GraphNode } from '../../../lib/memory/model';
import { useSeen } from '../../../lib/page/on-screen';
import { REDUCED_MOTION, useMediaQuery } from '../../../lib/page/media-query';
import { focusSlot } from '../../../lib/world/focus-slot';
import { sideShiftAt, worldCrossing } from '../../../lib/world/occupant-crossing';
import { useBrainFocusStore } from '../../../stores/brain-focus-store';
import { useGraphicsSettings, worldCanvasOptions } from '../../../stores/graphics-store';
import { BRAIN_OCCUPANT_ID } from '../../../stores/swarm-store';
import { getThemeForAgent } from '../../../stores/orb-themes';
import { useGlobeControl, type GlobeRequest } from '../hooks/globe-control';
import { GlobeView } from '../hooks/globe-view';
import { GlobeCompass } from './globe-compass';
import { GlobeInteraction } from './globe-interaction';
import { GlobeLabels } from './globe-labels';
import { HoverCard } from './hover-card';
import { compassAzimuths, projectGlobe } from './globe-projection';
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
  /** Told the number of nodes drawn, after each build. */
  readonly onDrawn?: (count: number) => void;
  /** Where the layers over the canvas learn the layout and each frame's picture. */
  readonly view?: GlobeView;
}

export function BrainGlobeScene({
  nodes,
  edges,
  emphasis,
  random = Math.random,
  clock = systemClock,
  onDrawn,
  view,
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
  const hoveredId = useGlobeControl((s) => s.hovered);
  const hovered = hoveredId === null ? null : (data.indexById.get(hoveredId) ?? null);
  const weights = useMemo(() => Float32Array.from(data.nodes, (n) => emphasis.get(n.id) ?? 1), [data, emphasis]);
  const motion = { motionPaused, reducedMotion, documentHidden: false };

  const focusActive = selected !== null || hovered !== null;
  const moving = motionOn(motion);

  useEffect(() => {
    const highlight = highlightOf(data, hovered ?? selected);
    const input = { selected, hovered, highlight, showAllLabels, emphasis: weights };
    const style = styleOf(data, input);
    scene.restyle(style, input, moving);
    view?.setModel({ data, style });
  }, [scene, data, selected, hovered, showAllLabels, weights, moving, view]);

  const time = useRef(0);
  const orbit = useRef<OrbitState>(initialOrbit());
  const returnPose = useRef<OrbitPose | null>(null);
  const introduced = useRef(false);
  const camera = useThree((s) => s.camera) as PerspectiveCamera;
  const canvas = useThree((s) => s.gl.domElement);
  const canvasHeight = useThree((s) => s.size.height);

  // The first time the globe is drawn it flies in from afar; under reduced motion it is simply there.
  useEffect(() => {
    if (introduced.current || data.n === 0) return;
    introduced.current = true;
    orbit.current = reducedMotion
      ? jumpTo(orbit.current, HOME_POSE)
      : flyTo(jumpTo(orbit.current, INTRO_POSE), HOME_POSE, flightSprings.intro);
  }, [data, reducedMotion]);

  // A selection frames its node, remembering where the camera was; clearing it flies back there.
  useEffect(() => {
    const current = orbit.current;
    if (selected === null) {
      if (returnPose.current) orbit.current = flyTo(current, returnPose.current, flightSprings.back);
      returnPose.current = null;
      return;
    }
    returnPose.current ??= poseOf(current);
    const pose = nodePose(data, selected, current, returnPose.current, distanceFrom(camera, current.anchor));
    orbit.current = reducedMotion ? jumpTo(current, pose) : flyTo(current, pose, flightSprings.toNode);
  }, [selected, data, reducedMotion, camera]);

  // A fly request (the drawer's "Where this came from", the panels) frames that node again.
  const flyRequest = useBrainFocusStore((s) => s.flyToRequest);
  useEffect(() => {
    const i = flyRequest ? data.indexById.get(flyRequest.id) : undefined;
    if (i === undefined) return;
    const current = orbit.current;
    returnPose.current ??= poseOf(current);
    const pose = nodePose(data, i, current, returnPose.current, distanceFrom(camera, current.anchor));
    orbit.current = reducedMotion ? jumpTo(current, pose) : flyTo(current, pose, flightSprings.toNode);
  }, [flyRequest, data, reducedMotion, camera]);

  const place = useMemo(() => new GroupPlacement(), []);
  const azimuths = useMemo(() => new Float64Array(data.categoryCounts.length), [data]);
  useFrame((_, delta) => {
    const now = clock.now();
    for (const request of useGlobeControl.getState().take()) {
      orbit.current = applyRequest(markInteraction(orbit.current, now), request, camera, canvasHeight);
      if (request.kind === 'reset') returnPose.current = null;
    }
    const on = motionOn({ ...motion, documentHidden: document.hidden });
    orbit.current = stepOrbit(orbit.current, { dt: delta, now, autoRotate: on && selected === null });
    const step = stepGlobeClock(time.current, delta, { ...motion, documentHidden: document.hidden });
    time.current = step.time;
    // Coming in, the globe slides with the world's crossing.
    const slide = sideShiftAt(worldCrossing.state.offsets.brain, camera.position.length());
    const { zoom, target, anchor } = orbit.current;
    place.apply(scene.group, orbit.current, camera.position, slide);
    useGlobeControl.getState().showZoom(zoom);
    compassAzimuths(data, scene.group, azimuths);
    scene.frame({ time: step.time, dt: step.dt, focusActive, zoom, camera, target, azimuths });
    const model = view?.getModel();
    if (view && model?.data === data) {
      const box = canvas.getBoundingClientRect();
      const moving = !reducedMotion;
      const placed = [anchor[0] + slide, anchor[1], anchor[2]] as const;
      view.publish(projectGlobe({ ...model, group: scene.group, camera, anchor: placed, azimuths, box, now, moving }));
    }
  });

  return <primitive object={scene.group} />;
}

/** One input from the controls, applied to the orbit (already marked as an interaction). */
function applyRequest(
  orbit: OrbitState,
  request: GlobeRequest,
  camera: PerspectiveCamera,
  canvasHeight: number,
): OrbitState {
  switch (request.kind) {
    case 'zoom':
      return setZoom(orbit, orbit.zoom * request.factor);
    case 'reset':
      return flyTo(orbit, HOME_POSE, flightSprings.back);
    case 'wheel':
      return zoomByWheel(orbit, request.pixels);
    case 'orbit':
      return rotateBy(orbit, request.dx, request.dy, canvasHeight);
    case 'pan': {
      const perPixel =
        (2 * Math.tan(MathUtils.degToRad(camera.fov) / 2) * distanceFrom(camera, orbit.anchor)) /
        Math.max(1, canvasHeight);
      camera.updateMatrixWorld();
      const right = new Vector3().setFromMatrixColumn(camera.matrixWorld, 0).toArray() as unknown as Vec3;
      const up = new Vector3().setFromMatrixColumn(camera.matrixWorld, 1).toArray() as unknown as Vec3;
      return panBy(orbit, request.dx, request.dy, perPixel, right, up);
    }
    case 'touch':
      return orbit;
  }
}

const distanceFrom = (camera: PerspectiveCamera, [x, y, z]: Vec3) =>
  camera.position.distanceTo(new Vector3(x, y, z)) || DEFAULT_CAMERA_DISTANCE;

/** The pose framing node `i`, zoomed in at least as far as 1.35 or the pose to return to. */
function nodePose(data: GlobeData, i: number, current: OrbitPose, back: OrbitPose, cameraDistance: number): OrbitPose {
  const framed = framingPose(
    current,
    {
      home: [data.home[i * 3] ?? 0, data.home[i * 3 + 1] ?? 0, data.home[i * 3 + 2] ?? 0],
      radius: data.radius[i] ?? 0,
      degree: data.degree[i] ?? 0,
    },
    cameraDistance,
  );
  return { ...framed, zoom: Math.min(framed.zoom, Math.max(1.35, back.zoom)) };
}

/** Turns, scales and places the globe so the orbit's view direction points at the fixed camera. */
class GroupPlacement {
  private readonly view = new Vector3();
  private readonly toCamera = new Vector3();
  private readonly from = new Matrix4();
  private readonly to = new Matrix4();
  private readonly turn = new Quaternion();
  private readonly target = new Vector3();

  /** `slide`: a sideways shift of the whole globe. */
  apply(group: Group, orbit: OrbitState, cameraPosition: Vector3, slide = 0) {
    const { theta, phi, zoom, target, anchor } = orbit;
    this.view.set(Math.sin(phi) * Math.sin(theta), Math.cos(phi), Math.sin(phi) * Math.cos(theta));
    this.toCamera
      .copy(cameraPosition)
      .sub(new Vector3(...anchor))
      .normalize();
    basis(this.view, this.from);
    basis(this.toCamera, this.to);
    this.turn.setFromRotationMatrix(this.to.multiply(this.from.transpose()));
    const scale = GLOBE_SCALE * zoom;
    group.quaternion.copy(this.turn);
    group.scale.setScalar(scale);
    this.target
      .set(...target)
      .multiplyScalar(scale)
      .applyQuaternion(this.turn);
    group.position.set(anchor[0] - this.target.x + slide, anchor[1] - this.target.y, anchor[2] - this.target.z);
  }
}

/** Right, up and forward for a direction, the world's up made perpendicular to it. */
function basis(forward: Vector3, out: Matrix4): Matrix4 {
  const f = forward.clone().normalize();
  let up = new Vector3(0, 1, 0).sub(f.clone().multiplyScalar(f.y));
  if (up.lengthSq() < 1e-10) up = new Vector3(0, 0, f.y > 0 ? -1 : 1);
  up.normalize();
  const right = new Vector3().crossVectors(up, f).normalize();
  return out.makeBasis(right, up, f);
}

const camera = {
  position: [0, HOME_DISTANCE * Math.cos(HOME_PHI), HOME_DISTANCE * Math.sin(HOME_PHI)] as [number, number, number],
  fov: focusSlot.fovDeg,
  near: 0.05,
  far: 100,
};

/** The canvas, and over it the compass, the labels, the hover card and the input area; it draws only while seen. */
export default function MemoryGlobe({
  interactive = true,
  ...props
}: BrainGlobeSceneProps & { interactive?: boolean }) {
  const holder = useRef<HTMLDivElement>(null);
  const seen = useSeen(holder);
  const options = worldCanvasOptions(useGraphicsSettings());
  const [view] = useState(() => new GlobeView());
  return (
    <>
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
          <BrainGlobeScene {...props} view={view} />
        </Canvas>
      </div>
      {interactive && (
        <>
          <GlobeInteraction view={view} />
          <GlobeCompass view={view} />
          <GlobeLabels view={view} />
          <HoverCard view={view} clock={props.clock} />
        </>
      )}
    </>
  );
}
