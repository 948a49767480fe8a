// One stream of glowing particles between two orbs: a fixed set of particles
// along a tube, re-placed when its ends move, coloured from the parent's
// colour to the child's, born from the parent outwards and dissolving from
// the parent's end as its front falls. Drawn additively.
import {
  AdditiveBlending,
  BufferAttribute,
  BufferGeometry,
  Color,
  LinearSRGBColorSpace,
  Points,
  ShaderMaterial,
} from 'three';
import type { Vec3 } from '../../../lib/world/focus-slot';
import { placeStreamParticles, streamParticles, type StreamParticle } from './stage-rules';

const vertexShader = /* glsl */ `
attribute float aT;
attribute float aSeed;
uniform float uBirth;
uniform float uFront;
uniform float uBrightness;
uniform float uNoise;
uniform float uTime;
uniform vec3 uColorA;
uniform vec3 uColorB;
varying vec3 vColor;
varying float vAlpha;
void main() {
  float born = step(aT, uBirth);
  float kept = step(1.0 - uFront, aT + 0.0001);
  float flicker = 1.0 + uNoise * 2.0 * sin(uTime * 6.0 + aSeed * 40.0);
  vAlpha = born * kept * clamp(flicker, 0.0, 2.0);
  vColor = mix(uColorA, uColorB, aT) * uBrightness;
  vec4 mv = modelViewMatrix * vec4(position, 1.0);
  gl_PointSize = (2.0 + 6.0 * uNoise) * (6.0 / max(0.5, -mv.z));
  gl_Position = projectionMatrix * mv;
}
`;

const fragmentShader = /* glsl */ `
varying vec3 vColor;
varying float vAlpha;
void main() {
  float d = length(gl_PointCoord - 0.5);
  if (d > 0.5 || vAlpha <= 0.0) discard;
  float a = (1.0 - d * 2.0) * vAlpha;
  gl_FragColor = vec4(vColor * a, a);
}
`;

let shared: { particles: StreamParticle[]; t: Float32Array; seed: Float32Array } | null = null;

function particles() {
  if (!shared) {
    const list = streamParticles();
    shared = {
      particles: list,
      t: Float32Array.from(list, (p) => p.t),
      seed: Float32Array.from(list, (p) => p.angle / (2 * Math.PI)),
    };
  }
  return shared;
}

export interface StreamFrame {
  readonly from: Vec3;
  readonly fromRadius: number;
  readonly to: Vec3;
  readonly toRadius: number;
  readonly fromColor: string;
  readonly toColor: string;
  readonly birth: number;
  readonly front: number;
  readonly brightness: number;
  readonly noise: number;
  readonly time: number;
  readonly radiusScale?: number;
}

export class ParticleStream {
  readonly points: Points;
  private readonly positions: Float32Array;
  private readonly geometry: BufferGeometry;
  private readonly material: ShaderMaterial;
  private readonly colors = { from: '', to: '' };

  constructor() {
    const { particles: list, t, seed } = particles();
    this.positions = new Float32Array(list.length * 3);
    this.geometry = new BufferGeometry();
    this.geometry.setAttribute('position', new BufferAttribute(this.positions, 3));
    this.geometry.setAttribute('aT', new BufferAttribute(t, 1));
    this.geometry.setAttribute('aSeed', new BufferAttribute(seed, 1));
    this.material = new ShaderMaterial({
      vertexShader,
      fragmentShader,
      uniforms: {
        uBirth: { value: 0 },
        uFront: { value: 1 },
        uBrightness: { value: 1 },
        uNoise: { value: 0 },
        uTime: { value: 0 },
        uColorA: { value: new Color() },
        uColorB: { value: new Color() },
      },
      blending: AdditiveBlending,
      transparent: true,
      depthWrite: false,
      toneMapped: false,
    });
    this.points = new Points(this.geometry, this.material);
    this.points.frustumCulled = false;
  }

  show(visible: boolean): void {
    this.points.visible = visible;
  }

  update(frame: StreamFrame): void {
    placeStreamParticles(
      this.positions,
      particles().particles,
      frame.from,
      frame.fromRadius,
      frame.to,
      frame.toRadius,
      frame.radiusScale,
    );
    (this.geometry.getAttribute('position') as BufferAttribute).needsUpdate = true;
    const u = this.material.uniforms;
    u.uBirth!.value = frame.birth;
    u.uFront!.value = frame.front;
    u.uBrightness!.value = frame.brightness;
    u.uNoise!.value = frame.noise;
    u.uTime!.value = frame.time;
    if (this.colors.from !== frame.fromColor) {
      (u.uColorA!.value as Color).setStyle(frame.fromColor, LinearSRGBColorSpace);
      this.colors.from = frame.fromColor;
    }
    if (this.colors.to !== frame.toColor) {
      (u.uColorB!.value as Color).setStyle(frame.toColor, LinearSRGBColorSpace);
      this.colors.to = frame.toColor;
    }
  }

  dispose(): void {
    this.geometry.dispose();
    this.material.dispose();
  }
}
