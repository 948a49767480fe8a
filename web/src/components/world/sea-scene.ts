// The flowing sea, imperatively: its own canvas, renderer, passes and frame
// loop, outside React. The component hands it a container and new colour
// targets; everything per frame happens here.
import {
  AdditiveBlending,
  BufferAttribute,
  BufferGeometry,
  Color,
  Group,
  PerspectiveCamera,
  Points,
  Scene,
  ShaderMaterial,
  SphereGeometry,
  SRGBColorSpace,
  Vector2,
  Vector3,
  WebGLRenderer,
} from 'three';
import { EffectComposer } from 'three/examples/jsm/postprocessing/EffectComposer.js';
import { RenderPass } from 'three/examples/jsm/postprocessing/RenderPass.js';
import { ShaderPass } from 'three/examples/jsm/postprocessing/ShaderPass.js';
import { UnrealBloomPass } from 'three/examples/jsm/postprocessing/UnrealBloomPass.js';
import { GammaCorrectionShader } from 'three/examples/jsm/shaders/GammaCorrectionShader.js';
import { systemClock, type Clock, type TimerHandle } from '../../lib/clock';
import { markWebGLBroken } from '../../lib/page/webgl';
import {
  appearAt,
  approach,
  colorEase,
  CURSOR_FOLLOW,
  cursorOnWater,
  defaultSeaTargets,
  frameSeconds,
  initialPointer,
  orbDisc,
  pointerFromClient,
  SEA_CAMERA,
  seaCamera,
  stepPointer,
  type PointerState,
  type SeaTargets,
} from './sea-rules';
import {
  compositeFragmentShader,
  compositeVertexShader,
  moteFragmentShader,
  moteVertexShader,
  seaFragmentShader,
  seaVertexShader,
} from './sea-shaders';

export const SEA_LOOK = {
  background: '#06080C',
  flameAmount: 0.2,
  opacity: 0.22,
  size: 5.5,
  brightness: 0.3,
  waveHeight: 3,
  flow: 0.45,
  scale: 0.275,
  crestCap: 3,
  cursorRadius: 7,
  cursorStrength: 0.9,
  dip: 1.6,
  moteCount: 40,
  moteSize: 24,
  seaGroup: [2.5, -3.5, 6] as const,
  bloom: { strength: 0.28, radius: 0.55, threshold: 0 },
  lossGraceMs: 3_000,
} as const;

export const CONTEXT_LOST_REASON = 'webglcontextlost (FlowWaveBackdrop)';

/** The renderer as the sea uses it; the page's is three's WebGL renderer. */
export type SeaRenderer = Pick<
  WebGLRenderer,
  'setPixelRatio' | 'getPixelRatio' | 'setSize' | 'getSize' | 'dispose' | 'outputColorSpace'
>;

export interface SeaEnv {
  readonly clock: Clock;
  readonly random: () => number;
  readonly createRenderer: (canvas: HTMLCanvasElement) => SeaRenderer;
  readonly requestFrame: (run: () => void) => number;
  readonly cancelFrame: (handle: number) => void;
  readonly devicePixelRatio: () => number;
  /** Calls `onResize` whenever `element` changes size; returns the way to stop. */
  readonly watchSize: (element: HTMLElement, onResize: () => void) => () => void;
}

function watchSize(element: HTMLElement, onResize: () => void): () => void {
  if (typeof ResizeObserver === 'function') {
    const observer = new ResizeObserver(() => onResize());
    observer.observe(element);
    return () => observer.disconnect();
  }
  window.addEventListener('resize', onResize);
  return () => window.removeEventListener('resize', onResize);
}

export const pageSeaEnv: SeaEnv = {
  clock: systemClock,
  random: Math.random,
  createRenderer: (canvas) => new WebGLRenderer({ canvas, antialias: true }),
  requestFrame: (run) => window.requestAnimationFrame(run),
  cancelFrame: (handle) => window.cancelAnimationFrame(handle),
  devicePixelRatio: () => window.devicePixelRatio || 1,
  watchSize,
};

// --- The scene ---------------------------------------------------------------

const color = (hex: string) => new Color(hex);

/** A colour as written, for the composite, which runs after the gamma pass. */
const written = (hex: string) => {
  const digits = hex.slice(1);
  const [r, g, b] = [0, 2, 4].map((at) => parseInt(digits.slice(at, at + 2), 16) / 255) as [number, number, number];
  return new Color().setRGB(r, g, b);
};

export interface SeaScene {
  readonly scene: Scene;
  readonly camera: PerspectiveCamera;
  readonly seaGroup: Group;
  readonly sea: Points<SphereGeometry, ShaderMaterial>;
  readonly motes: Points<BufferGeometry, ShaderMaterial>;
  dispose(): void;
}

/** The sea's point cloud and motes under their camera; no renderer needed. */
export function buildSeaScene(random: () => number): SeaScene {
  const scene = new Scene();
  scene.background = new Color(0x000000);
  const camera = new PerspectiveCamera(SEA_CAMERA.fov, 16 / 9, SEA_CAMERA.near, SEA_CAMERA.far);

  const seaGroup = new Group();
  seaGroup.position.set(...SEA_LOOK.seaGroup);
  scene.add(seaGroup);

  const seaMaterial = new ShaderMaterial({
    vertexShader: seaVertexShader,
    fragmentShader: seaFragmentShader,
    uniforms: {
      uTime: { value: 0 },
      uStream: { value: 0 },
      uWaveHeight: { value: SEA_LOOK.waveHeight },
      uFlow: { value: SEA_LOOK.flow },
      uScale: { value: SEA_LOOK.scale },
      uCrestCap: { value: SEA_LOOK.crestCap },
      uCursor: { value: new Vector3() },
      uCursorRadius: { value: SEA_LOOK.cursorRadius },
      uCursorStrength: { value: SEA_LOOK.cursorStrength },
      uActivity: { value: 0 },
      uLow: { value: color(defaultSeaTargets.seaLow) },
      uHigh: { value: color(defaultSeaTargets.seaHigh) },
      uSize: { value: SEA_LOOK.size },
      uOrbCentre: { value: new Vector2() },
      uOrbRadius: { value: 0 },
      uAspect: { value: 16 / 9 },
      uDip: { value: SEA_LOOK.dip },
      uOpacity: { value: SEA_LOOK.opacity },
      uBrightness: { value: SEA_LOOK.brightness },
      uAppear: { value: 0 },
    },
    transparent: true,
    blending: AdditiveBlending,
    depthWrite: false,
  });
  const sea = new Points(new SphereGeometry(4.2, 200, 600), seaMaterial);
  sea.frustumCulled = false;
  seaGroup.add(sea);

  const count = SEA_LOOK.moteCount;
  const positions = new Float32Array(count * 3);
  const sizes = new Float32Array(count);
  const seeds = new Float32Array(count);
  for (let i = 0; i < count; i += 1) {
    for (let axis = 0; axis < 3; axis += 1) positions[i * 3 + axis] = random() * 2 - 1;
    sizes[i] = SEA_LOOK.moteSize * (0.4 + random());
    seeds[i] = random();
  }
  const moteGeometry = new BufferGeometry();
  moteGeometry.setAttribute('position', new BufferAttribute(positions, 3));
  moteGeometry.setAttribute('aSize', new BufferAttribute(sizes, 1));
  moteGeometry.setAttribute('aSeed', new BufferAttribute(seeds, 1));
  const moteMaterial = new ShaderMaterial({
    vertexShader: moteVertexShader,
    fragmentShader: moteFragmentShader,
    uniforms: {
      uTime: { value: 0 },
      uResolution: { value: new Vector2(1, 1) },
      uColor: { value: color(defaultSeaTargets.mote) },
    },
    transparent: true,
    blending: AdditiveBlending,
    depthTest: false,
    depthWrite: false,
  });
  const motes = new Points(moteGeometry, moteMaterial);
  motes.frustumCulled = false;
  scene.add(motes);

  return {
    scene,
    camera,
    seaGroup,
    sea,
    motes,
    dispose() {
      sea.geometry.dispose();
      seaMaterial.dispose();
      moteGeometry.dispose();
      moteMaterial.dispose();
    },
  };
}

// --- Mounting ----------------------------------------------------------------

export interface SeaHandle {
  setTargets(targets: SeaTargets): void;
  /** Stops the frames while nobody can see the sea; it goes on from the same moment on the next frame after. */
  setRunning(running: boolean): void;
  dispose(): void;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

interface Colours {
  seaHigh: Color;
  seaLow: Color;
  flameA: Color;
  flameB: Color;
  mote: Color;
}

const coloursOf = (targets: SeaTargets): Colours => ({
  seaHigh: color(targets.seaHigh),
  seaLow: color(targets.seaLow),
  flameA: color(targets.flameA),
  flameB: color(targets.flameB),
  mote: color(targets.mote),
});

/**
 * Puts the sea in `container`. When the renderer cannot be made, or a lost
 * context does not come back within the grace, WebGL is marked broken and
 * `onFail` runs; the sea is then gone and only `dispose` is left to call.
 * Returns null when it never started.
 */
export function mountSea(
  container: HTMLElement,
  targets: SeaTargets,
  onFail: () => void,
  env: SeaEnv = pageSeaEnv,
): SeaHandle | null {
  const canvas = document.createElement('canvas');
  canvas.dataset.seaCanvas = '';
  canvas.style.cssText = 'position:absolute;inset:0;width:100%;height:100%;display:block';
  container.appendChild(canvas);

  let renderer: SeaRenderer;
  try {
    renderer = env.createRenderer(canvas);
  } catch (error) {
    canvas.remove();
    markWebGLBroken(messageOf(error));
    onFail();
    return null;
  }

  // What is set up so far is undone in reverse, on unmount or when set-up throws.
  const undos: Array<() => void> = [() => renderer.dispose()];
  try {
    return startSea(container, targets, onFail, env, renderer, canvas, undos);
  } catch (error) {
    for (const undo of undos.reverse()) undo();
    canvas.remove();
    throw error;
  }
}

function startSea(
  container: HTMLElement,
  targets: SeaTargets,
  onFail: () => void,
  env: SeaEnv,
  renderer: SeaRenderer,
  canvas: HTMLCanvasElement,
  undos: Array<() => void>,
): SeaHandle {
  const { clock } = env;
  let lossTimer: TimerHandle | null = null;
  let lost = false;
  const onLost = (event: Event) => {
    event.preventDefault();
    lost = true;
    if (lossTimer !== null) return;
    lossTimer = clock.setTimeout(() => {
      lossTimer = null;
      markWebGLBroken(CONTEXT_LOST_REASON);
      onFail();
    }, SEA_LOOK.lossGraceMs);
  };
  const onRestored = () => {
    lost = false;
    if (lossTimer !== null) clock.clearTimeout(lossTimer);
    lossTimer = null;
  };
  canvas.addEventListener('webglcontextlost', onLost);
  canvas.addEventListener('webglcontextrestored', onRestored);
  undos.push(() => {
    canvas.removeEventListener('webglcontextlost', onLost);
    canvas.removeEventListener('webglcontextrestored', onRestored);
    if (lossTimer !== null) clock.clearTimeout(lossTimer);
    lossTimer = null;
  });

  renderer.setPixelRatio(Math.min(env.devicePixelRatio(), 2));
  renderer.outputColorSpace = SRGBColorSpace;

  const built = buildSeaScene(env.random);
  undos.push(() => built.dispose());
  const { scene, camera, seaGroup, sea, motes } = built;
  const seaUniforms = sea.material.uniforms;
  const moteUniforms = motes.material.uniforms;

  const composer = new EffectComposer(renderer as WebGLRenderer);
  undos.push(() => composer.dispose());
  const bloom = new UnrealBloomPass(
    new Vector2(1, 1),
    SEA_LOOK.bloom.strength,
    SEA_LOOK.bloom.radius,
    SEA_LOOK.bloom.threshold,
  );
  const composite = new ShaderPass({
    uniforms: {
      tDiffuse: { value: null },
      uTime: { value: 0 },
      uBackground: { value: written(SEA_LOOK.background) },
      uFlameA: { value: written(defaultSeaTargets.flameA) },
      uFlameB: { value: written(defaultSeaTargets.flameB) },
      uFlameAmount: { value: SEA_LOOK.flameAmount },
    },
    vertexShader: compositeVertexShader,
    fragmentShader: compositeFragmentShader,
  });
  const passes = [new RenderPass(scene, camera), bloom, new ShaderPass(GammaCorrectionShader), composite];
  for (const pass of passes) composer.addPass(pass);
  undos.push(() => passes.forEach((pass) => pass.dispose()));

  // Step 8 and 9: the orb's disc and every size follow the container.
  const resize = () => {
    const width = container.clientWidth;
    const height = container.clientHeight;
    if (width < 1 || height < 1) return;
    const aspect = width / height;
    const disc = orbDisc();
    (seaUniforms.uOrbCentre!.value as Vector2).set(disc.centre[0], disc.centre[1]);
    seaUniforms.uOrbRadius!.value = disc.radius;
    seaUniforms.uAspect!.value = aspect;
    renderer.setSize(width, height, false);
    composer.setSize(width, height);
    camera.aspect = aspect;
    camera.updateProjectionMatrix();
    const ratio = renderer.getPixelRatio();
    (moteUniforms.uResolution!.value as Vector2).set(width * ratio, height * ratio);
  };
  resize();
  undos.push(env.watchSize(container, resize));

  // Step 7: the pointer anywhere in the window.
  // Time stands still while paused, so the sea goes on where it stopped.
  let startedAt = clock.now();
  let pausedAt: number | null = null;
  const seconds = () => ((pausedAt ?? clock.now()) - startedAt) / 1000;
  let pointer: PointerState = initialPointer;
  const onMove = (event: MouseEvent) => {
    pointer = {
      ...pointer,
      target: pointerFromClient(event.clientX, event.clientY, window.innerWidth, window.innerHeight),
      active: true,
      movedAt: seconds(),
    };
  };
  const onOut = (event: MouseEvent) => {
    if (event.relatedTarget === null) pointer = { ...pointer, active: false };
  };
  window.addEventListener('mousemove', onMove);
  window.addEventListener('mouseout', onOut);
  undos.push(() => {
    window.removeEventListener('mousemove', onMove);
    window.removeEventListener('mouseout', onOut);
  });

  const current = coloursOf(defaultSeaTargets);
  let wanted = coloursOf(targets);
  let stream = 0;
  let last = 0;
  const cursor = new Vector3();
  const cursorTarget = new Vector3();
  const ray = new Vector3();
  const flameA = new Color();
  const flameB = new Color();

  let frame: number | null = null;
  const step = () => {
    frame = env.requestFrame(step);
    const t = seconds();
    const dt = frameSeconds(t - last);
    last = t;
    pointer = stepPointer(pointer, t);

    const share = colorEase(dt);
    for (const key of Object.keys(current) as (keyof Colours)[]) current[key].lerp(wanted[key], share);
    stream += dt * SEA_LOOK.flow * 2 * 4;

    const [px, py] = pointer.smoothed;
    const view = seaCamera(px, py);
    camera.position.set(...view.position);
    camera.lookAt(...view.lookAt);
    camera.updateMatrixWorld();

    cursorTarget.set(0, 0, 0);
    if (pointer.active) {
      ray.set(px, py, 0.5).unproject(camera).sub(camera.position).normalize();
      const hit = cursorOnWater(
        [camera.position.x, camera.position.y, camera.position.z],
        [ray.x, ray.y, ray.z],
        seaGroup.position.y,
      );
      cursorTarget.set(...hit);
    }
    cursor.set(
      approach(cursor.x, cursorTarget.x, CURSOR_FOLLOW),
      approach(cursor.y, cursorTarget.y, CURSOR_FOLLOW),
      approach(cursor.z, cursorTarget.z, CURSOR_FOLLOW),
    );

    seaUniforms.uTime!.value = t;
    seaUniforms.uStream!.value = stream;
    (seaUniforms.uCursor!.value as Vector3).copy(cursor);
    seaUniforms.uActivity!.value = pointer.activity;
    (seaUniforms.uLow!.value as Color).copy(current.seaLow);
    (seaUniforms.uHigh!.value as Color).copy(current.seaHigh);
    seaUniforms.uAppear!.value = appearAt(t);
    moteUniforms.uTime!.value = t * 8;
    (moteUniforms.uColor!.value as Color).copy(current.mote);
    motes.position.copy(camera.position);
    const compositeUniforms = composite.uniforms;
    compositeUniforms.uTime!.value = t;
    (compositeUniforms.uFlameA!.value as Color).copy(flameA.copy(current.flameA).convertLinearToSRGB());
    (compositeUniforms.uFlameB!.value as Color).copy(flameB.copy(current.flameB).convertLinearToSRGB());

    // While the context is away there is nothing to draw on.
    if (!lost) composer.render(dt);
  };
  frame = env.requestFrame(step);
  const stopFrames = () => {
    if (frame !== null) env.cancelFrame(frame);
    frame = null;
  };
  undos.push(stopFrames);

  let disposed = false;
  const dispose = () => {
    if (disposed) return;
    disposed = true;
    for (const undo of undos.reverse()) undo();
    canvas.remove();
  };
  return {
    setTargets(next) {
      wanted = coloursOf(next);
    },
    setRunning(running) {
      if (disposed || running === (pausedAt === null)) return;
      if (running) {
        startedAt += clock.now() - pausedAt!;
        pausedAt = null;
        frame = env.requestFrame(step);
      } else {
        pausedAt = clock.now();
        stopFrames();
      }
    },
    dispose,
  };
}
