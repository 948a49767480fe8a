// The globe's three.js objects for one build of the runtime data: two
// instanced sphere draws for the nodes, one line draw for the links, the spark
// and sky points, the core glow and the frame. Style changes rewrite only
// attributes; `dispose` releases every geometry, material and texture.
import {
  AdditiveBlending,
  BoxGeometry,
  BufferAttribute,
  BufferGeometry,
  Camera,
  DataTexture,
  Group,
  IcosahedronGeometry,
  InstancedBufferAttribute,
  InstancedMesh,
  LineSegments,
  Matrix4,
  Mesh,
  MeshBasicMaterial,
  Points,
  Quaternion,
  RGBAFormat,
  SphereGeometry,
  Sprite,
  SpriteMaterial,
  TorusGeometry,
  Vector3,
  type Material,
} from 'three';
import { memoryCategories } from '../../../lib/memory/model';
import { globeSizes, unitRgb, type BrainColors } from '../../../lib/memory/globe/look';
import type { Vec3 } from '../../../lib/memory/globe/orbit';
import { TEMPLATE_UNIT, type GlobeData } from '../../../lib/memory/globe/runtime';
import { skyPositions } from '../../../lib/memory/globe/sky';
import {
  advanceSparks,
  assignSparks,
  linkLook,
  nodeColor,
  sparkPoolSize,
  type GlobeStyle,
  type Sparks,
  type StyleInput,
} from '../../../lib/memory/globe/style';
import { instanceMaterial, lineMaterial, pointMaterial } from './globe-shaders';

const GLOW_TEXTURE_SIZE = 128;

/** The core glow's radial gradient: the accent at the centre, the equator at a fifth, the pole clear at the edge. */
function glowTexture(colors: BrainColors): DataTexture {
  const size = GLOW_TEXTURE_SIZE;
  const stops = [
    [0, ...unitRgb(colors.accent), 0.45],
    [0.2, ...unitRgb(colors.equator), 0.13],
    [1, ...unitRgb(colors.pole), 0],
  ] as const;
  const data = new Uint8Array(size * size * 4);
  for (let y = 0; y < size; y += 1) {
    for (let x = 0; x < size; x += 1) {
      const d = Math.min(1, Math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2));
      const k = d < 0.2 ? 0 : 1;
      const [p0, ...c0] = stops[k] as readonly number[];
      const [p1, ...c1] = stops[k + 1] as readonly number[];
      const f = ((d - (p0 as number)) / ((p1 as number) - (p0 as number))) as number;
      for (let c = 0; c < 4; c += 1) {
        data[(y * size + x) * 4 + c] = Math.round(
          255 * ((c0[c] as number) + ((c1[c] as number) - (c0[c] as number)) * f),
        );
      }
    }
  }
  const texture = new DataTexture(data, size, size, RGBAFormat);
  texture.needsUpdate = true;
  return texture;
}

const frameMaterial = (color: string, opacity: number) =>
  new MeshBasicMaterial({ color, transparent: true, opacity, depthWrite: false, fog: false });

export interface FrameInput {
  /** The globe's own time, in seconds. */
  readonly time: number;
  readonly dt: number;
  readonly focusActive: boolean;
  readonly zoom: number;
  readonly camera: Camera;
  /** The orbit's target, in the group's units: the sky is centred on it and the frame stands there. */
  readonly target: Vec3;
  /** Per category, its azimuth in the world (NaN where absent), as `compassAzimuths` gives. */
  readonly azimuths: Float64Array;
}

export interface GlobeScene {
  readonly group: Group;
  /** Rewrites the nodes', links' and sparks' attributes for a style. */
  restyle(style: GlobeStyle, input: StyleInput, motionOn: boolean): void;
  frame(input: FrameInput): void;
  dispose(): void;
}

export function buildGlobeScene(data: GlobeData, colors: BrainColors, random: () => number): GlobeScene {
  const group = new Group();
  group.name = 'brain-globe';
  const geometries: BufferGeometry[] = [];
  const materials: Material[] = [];
  const keep = <G extends BufferGeometry, M extends Material>(geometry: G, material: M) => {
    geometries.push(geometry);
    materials.push(material);
    return [geometry, material] as const;
  };
  const count = Math.max(1, data.n);

  // Nodes: halos first, then cores.
  const [haloGeometry, haloMaterial] = keep(new SphereGeometry(1.5, 12, 10), instanceMaterial());
  const [coreGeometry, coreMaterial] = keep(new SphereGeometry(1, 18, 14), instanceMaterial());
  const halos = new InstancedMesh(haloGeometry, haloMaterial, count);
  const cores = new InstancedMesh(coreGeometry, coreMaterial, count);
  halos.name = 'brain-halos';
  cores.name = 'brain-cores';
  halos.renderOrder = 0;
  cores.renderOrder = 1;
  const nodeColors = new Float32Array(count * 3);
  for (let i = 0; i < data.n; i += 1) nodeColors.set(unitRgb(nodeColor(data, i)), i * 3);
  for (const mesh of [halos, cores]) {
    mesh.count = data.n;
    mesh.frustumCulled = false;
    mesh.geometry.setAttribute('aColor', new InstancedBufferAttribute(nodeColors, 3));
    mesh.geometry.setAttribute('aAlpha', new InstancedBufferAttribute(new Float32Array(count), 1));
  }

  // Links: one segment each, colour and alpha per vertex.
  const [lineGeometry, linkMaterial] = keep(new BufferGeometry(), lineMaterial());
  const linkPositions = new Float32Array(Math.max(1, data.links.count) * 6);
  for (let k = 0; k < data.links.count; k += 1) {
    linkPositions.set(data.home.subarray((data.links.a[k] as number) * 3, (data.links.a[k] as number) * 3 + 3), k * 6);
    linkPositions.set(
      data.home.subarray((data.links.b[k] as number) * 3, (data.links.b[k] as number) * 3 + 3),
      k * 6 + 3,
    );
  }
  lineGeometry.setAttribute('position', new BufferAttribute(linkPositions, 3));
  lineGeometry.setAttribute('aColor', new BufferAttribute(new Float32Array(linkPositions.length), 3));
  lineGeometry.setAttribute('aAlpha', new BufferAttribute(new Float32Array(linkPositions.length / 3), 1));
  lineGeometry.setDrawRange(0, data.links.count * 2);
  const lines = new LineSegments(lineGeometry, linkMaterial);
  lines.name = 'brain-links';
  lines.frustumCulled = false;
  lines.renderOrder = 2;

  // Sparks.
  const pool = sparkPoolSize(data);
  const [sparkGeometry, sparkMaterial] = keep(new BufferGeometry(), pointMaterial('#ffffff', 0.9, 3));
  sparkGeometry.setAttribute('position', new BufferAttribute(new Float32Array(pool * 3), 3));
  sparkGeometry.setAttribute('aAlpha', new BufferAttribute(new Float32Array(pool), 1));
  const sparkPoints = new Points(sparkGeometry, sparkMaterial);
  sparkPoints.name = 'brain-sparks';
  sparkPoints.frustumCulled = false;
  sparkPoints.renderOrder = 3;
  let sparks: Sparks = { link: new Int32Array(pool).fill(-1), t: new Float32Array(pool) };

  // Sky.
  const sky = new Group();
  sky.name = 'brain-sky';
  const [skyGeometry, skyMaterial] = keep(new BufferGeometry(), pointMaterial(colors.sky, 0.32, 1.4));
  const stars = skyPositions(random);
  const skyCount = stars.length / 3;
  skyGeometry.setAttribute('position', new BufferAttribute(stars, 3));
  skyGeometry.setAttribute('aAlpha', new BufferAttribute(new Float32Array(skyCount).fill(1), 1));
  const skyPoints = new Points(skyGeometry, skyMaterial);
  skyPoints.frustumCulled = false;
  sky.add(skyPoints);

  // Core glow.
  const orbitals = new Group();
  orbitals.name = 'brain-orbitals';
  const [icoGeometry, icoMaterial] = keep(
    new IcosahedronGeometry(globeSizes.icosahedron, 1),
    new MeshBasicMaterial({
      color: colors.paleAccent,
      wireframe: true,
      transparent: true,
      opacity: 0.12,
      depthWrite: false,
    }),
  );
  const ico = new Mesh(icoGeometry, icoMaterial);
  const texture = glowTexture(colors);
  const glowMaterial = new SpriteMaterial({
    map: texture,
    blending: AdditiveBlending,
    transparent: true,
    depthWrite: false,
    fog: false,
  });
  materials.push(glowMaterial);
  const glow = new Sprite(glowMaterial);
  glow.scale.setScalar(globeSizes.glow);
  orbitals.add(ico, glow);

  // Frame: two rings, two circling spheres, a compass mark per category present.
  const frame = new Group();
  frame.name = 'brain-frame';
  const [innerGeometry, innerMaterial] = keep(
    new TorusGeometry(globeSizes.innerRing, globeSizes.innerTube, 6, 160),
    frameMaterial(colors.equator, 0.26),
  );
  const inner = new Mesh(innerGeometry, innerMaterial);
  inner.rotation.x = Math.PI / 2;
  const [outerGeometry, outerMaterial] = keep(
    new TorusGeometry(globeSizes.outerRing, globeSizes.outerTube, 6, 160),
    frameMaterial(colors.accent, 0.14),
  );
  const outer = new Mesh(outerGeometry, outerMaterial);
  const [circlerGeometry, circlerMaterial] = keep(
    new SphereGeometry(globeSizes.circler, 10, 8),
    frameMaterial(colors.paleAccent, 1),
  );
  const circlers = [new Mesh(circlerGeometry, circlerMaterial), new Mesh(circlerGeometry, circlerMaterial)];
  frame.add(inner, outer, ...circlers);
  const marks: {
    category: number;
    mark: Group;
    dot: MeshBasicMaterial;
    halo: MeshBasicMaterial;
    tick: MeshBasicMaterial;
  }[] = [];
  const [dotGeometry] = keep(new SphereGeometry(globeSizes.markDot, 10, 8), frameMaterial('#ffffff', 1));
  const [markHaloGeometry] = keep(new SphereGeometry(globeSizes.markHalo, 10, 8), frameMaterial('#ffffff', 1));
  const [tickGeometry] = keep(new BoxGeometry(...globeSizes.tick), frameMaterial('#ffffff', 1));
  memoryCategories.forEach((category, c) => {
    if ((data.categoryCounts[c] as number) === 0) return;
    const look = {
      dot: frameMaterial(category.color, 1),
      halo: frameMaterial(category.color, 0.18),
      tick: frameMaterial(category.color, 0.8),
    };
    materials.push(look.dot, look.halo, look.tick);
    // Built at azimuth 0 (+z); each frame turns the mark to its category's azimuth.
    const dot = new Mesh(dotGeometry, look.dot);
    const halo = new Mesh(markHaloGeometry, look.halo);
    const tick = new Mesh(tickGeometry, look.tick);
    dot.position.set(0, 0, globeSizes.innerRing);
    halo.position.set(0, 0, globeSizes.innerRing);
    tick.position.set(0, 0, globeSizes.tickAt);
    tick.rotation.y = -Math.PI / 2;
    const mark = new Group();
    mark.name = `brain-compass-${category.id}`;
    mark.add(halo, dot, tick);
    frame.add(mark);
    marks.push({ category: c, mark, ...look });
  });

  group.add(sky, orbitals, frame, halos, cores, lines, sparkPoints);

  const matrix = new Matrix4();
  const spot = new Vector3();
  const size = new Vector3();
  const noTurn = new Quaternion();
  const groupTurn = new Quaternion();
  const facing = new Quaternion();

  function placeSparks() {
    const positions = sparkGeometry.getAttribute('position') as BufferAttribute;
    const alphas = sparkGeometry.getAttribute('aAlpha') as BufferAttribute;
    for (let s = 0; s < pool; s += 1) {
      const k = sparks.link[s] as number;
      alphas.setX(s, k < 0 ? 0 : 1);
      if (k < 0) continue;
      const t = sparks.t[s] as number;
      const a = (data.links.a[k] as number) * 3;
      const b = (data.links.b[k] as number) * 3;
      positions.setXYZ(
        s,
        (data.home[a] as number) * (1 - t) + (data.home[b] as number) * t,
        (data.home[a + 1] as number) * (1 - t) + (data.home[b + 1] as number) * t,
        (data.home[a + 2] as number) * (1 - t) + (data.home[b + 2] as number) * t,
      );
    }
    positions.needsUpdate = true;
    alphas.needsUpdate = true;
  }

  return {
    group,
    restyle(style, input, motionOn) {
      for (const [mesh, alpha] of [
        [halos, style.haloAlpha],
        [cores, style.alpha],
      ] as const) {
        const alphas = mesh.geometry.getAttribute('aAlpha') as InstancedBufferAttribute;
        for (let i = 0; i < data.n; i += 1) {
          spot.fromArray(data.home, i * 3);
          size.setScalar((data.radius[i] as number) * TEMPLATE_UNIT * (style.scale[i] as number));
          mesh.setMatrixAt(i, matrix.compose(spot, noTurn, size));
          alphas.setX(i, alpha[i] as number);
        }
        mesh.instanceMatrix.needsUpdate = true;
        alphas.needsUpdate = true;
      }
      const look = linkLook(data, input);
      const colors = lineGeometry.getAttribute('aColor') as BufferAttribute;
      const alphas = lineGeometry.getAttribute('aAlpha') as BufferAttribute;
      for (let k = 0; k < data.links.count; k += 1) {
        const [r, g, b] = unitRgb(look.color[k] as string);
        colors.setXYZ(k * 2, r, g, b);
        colors.setXYZ(k * 2 + 1, r, g, b);
        alphas.setX(k * 2, look.alpha[k] as number);
        alphas.setX(k * 2 + 1, look.alpha[k] as number);
      }
      colors.needsUpdate = true;
      alphas.needsUpdate = true;
      const focusActive = input.selected !== null || input.hovered !== null;
      sparks = assignSparks(data, input.highlight, focusActive, motionOn);
      placeSparks();
    },
    frame({ time, dt, focusActive, zoom, camera, target, azimuths }) {
      ico.rotation.set(0.09 * time, 0.12 * time, 0);
      glowMaterial.opacity = focusActive ? 0.25 : 0.7 + 0.1 * Math.sin(0.7 * time);
      innerMaterial.opacity = focusActive ? 0.1 : 0.26;
      outerMaterial.opacity = Math.min(0.5, (focusActive ? 0.07 : 0.14) + 0.35 * Math.max(0, zoom - 1));
      // The frame stands at the anchor unturned: it undoes the globe's turn.
      frame.quaternion.copy(group.getWorldQuaternion(groupTurn).invert());
      frame.position.set(target[0], target[1], target[2]);
      // The outer ring faces the camera whichever way the globe is seen.
      outer.quaternion.copy(camera.getWorldQuaternion(facing));
      circlers.forEach((circler, j) => {
        const angle = 0.16 * time + 2 * j;
        circler.position.set(globeSizes.innerRing * Math.cos(angle), 0, globeSizes.innerRing * Math.sin(angle));
      });
      marks.forEach((look) => {
        look.mark.rotation.y = azimuths[look.category] ?? 0;
        look.dot.opacity = focusActive ? 0.45 : 1;
        look.halo.opacity = focusActive ? 0.08 : 0.18;
        look.tick.opacity = focusActive ? 0.35 : 0.8;
      });
      sky.position.set(target[0], target[1], target[2]);
      sky.scale.setScalar(1 / zoom);
      if (dt > 0) {
        advanceSparks(sparks, dt);
        placeSparks();
      }
    },
    dispose() {
      for (const geometry of geometries) geometry.dispose();
      for (const material of materials) material.dispose();
      texture.dispose();
      halos.dispose();
      cores.dispose();
    },
  };
}
