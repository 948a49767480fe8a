// The distant stars: points spread evenly over spheres between two radii. The
// random source is passed in, so a seeded one repeats the same sky.
import { globeSizes } from './look';

export const SKY_POINTS = 900;

export function skyPositions(random: () => number, count = SKY_POINTS): Float32Array {
  const out = new Float32Array(count * 3);
  for (let i = 0; i < count; i += 1) {
    const z = 2 * random() - 1;
    const angle = 2 * Math.PI * random();
    const r = globeSizes.skyNear + (globeSizes.skyFar - globeSizes.skyNear) * random();
    const ring = Math.sqrt(1 - z * z);
    out[i * 3] = r * ring * Math.cos(angle);
    out[i * 3 + 1] = r * z;
    out[i * 3 + 2] = r * ring * Math.sin(angle);
  }
  return out;
}

/** A small seeded source (mulberry32), for a sky that repeats. */
export function seededRandom(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
