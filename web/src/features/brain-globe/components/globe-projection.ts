// The globe seen from the fixed camera, in window pixels: every node's place,
// depth and on-screen radius, the anchor, and where each category's compass
// mark meets the first ring.
import { MathUtils, Quaternion, Vector3, type Group, type PerspectiveCamera } from 'three';
import { globeSizes } from '../../../lib/memory/globe/look';
import type { ProjectedNode, Vec3 } from '../../../lib/memory/globe/orbit';
import { azimuthOf, TEMPLATE_UNIT, type GlobeData } from '../../../lib/memory/globe/runtime';
import type { GlobeStyle } from '../../../lib/memory/globe/style';
import type { CompassPoint, GlobeFrame } from '../hooks/globe-view';

export interface CanvasBox {
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
}

const turn = new Quaternion();
const direction = new Vector3();

/**
 * Each category's azimuth in the world once the globe is turned (NaN where
 * the category is absent); 0 is the world's +z, the side the camera is on.
 */
export function compassAzimuths(data: GlobeData, group: Group, out: Float64Array): Float64Array {
  group.getWorldQuaternion(turn);
  data.categoryCentres.forEach((centre, c) => {
    if ((data.categoryCounts[c] ?? 0) === 0) {
      out[c] = Number.NaN;
      return;
    }
    direction.set(centre[0], centre[1], centre[2]).applyQuaternion(turn);
    out[c] = azimuthOf([direction.x, direction.y, direction.z]);
  });
  return out;
}

const world = new Vector3();
const seen = new Vector3();

export interface ProjectionInput {
  readonly data: GlobeData;
  readonly style: GlobeStyle;
  readonly group: Group;
  readonly camera: PerspectiveCamera;
  readonly anchor: Vec3;
  readonly azimuths: Float64Array;
  readonly box: CanvasBox;
  readonly now: number;
  readonly moving: boolean;
}

export function projectGlobe(input: ProjectionInput): GlobeFrame {
  const { data, style, group, camera, anchor, azimuths, box } = input;
  group.updateMatrixWorld(true);
  camera.updateMatrixWorld();
  const focal = box.height / 2 / Math.tan(MathUtils.degToRad(camera.fov) / 2);
  const scale = group.scale.x;
  const toWindow = (point: Vector3) => {
    seen.copy(point).applyMatrix4(camera.matrixWorldInverse);
    const depth = -seen.z;
    point.project(camera);
    return {
      x: box.left + ((point.x + 1) / 2) * box.width,
      y: box.top + ((1 - point.y) / 2) * box.height,
      depth,
    };
  };
  const nodes: ProjectedNode[] = [];
  for (let i = 0; i < data.n; i += 1) {
    world.fromArray(data.home, i * 3).applyMatrix4(group.matrixWorld);
    const at = toWindow(world);
    const size = (data.radius[i] ?? 0) * TEMPLATE_UNIT * scale * (style.scale[i] ?? 1);
    nodes.push({ ...at, radius: at.depth > 0 ? (size * focal) / at.depth : 0 });
  }
  const centre = toWindow(world.set(anchor[0], anchor[1], anchor[2]));
  const cameraAzimuth = Math.atan2(camera.position.x - anchor[0], camera.position.z - anchor[2]);
  const ring = globeSizes.innerRing * scale;
  const compass: CompassPoint[] = [];
  azimuths.forEach((azimuth, category) => {
    if (Number.isNaN(azimuth)) return;
    world.set(anchor[0] + ring * Math.sin(azimuth), anchor[1], anchor[2] + ring * Math.cos(azimuth));
    const at = toWindow(world);
    compass.push({ category, x: at.x, y: at.y, azimuth: azimuth - cameraAzimuth, inFront: at.depth > 0 });
  });
  const anchorAt = { x: centre.x, y: centre.y };
  return { nodes, anchor: anchorAt, compass, now: input.now, moving: input.moving, canvasHeight: box.height };
}
