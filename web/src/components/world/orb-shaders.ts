// The agent orb's GPU stages. Every motion of the orb (ripple, voice swell,
// birth path, dissolve) happens here, so a frame changes only uniforms.
import { simplexNoiseGlsl } from './simplex-noise';

const simplexNoise = simplexNoiseGlsl({ permuteOffset: '10.0', falloff: '0.5', scale: '105.0' });

export const ORB_MAX_DIMPLES = 8;

export const orbVertexShader = /* glsl */ `
uniform float uTime;
uniform float uRadius;
uniform float uVoice;
uniform float uRipple;
uniform float uBirth;
uniform float uDissolve;
uniform float uBurst;
uniform float uPointScale;
uniform vec3 uParentPos;
uniform vec3 uBirthOrigin;
uniform vec3 uDimples[${ORB_MAX_DIMPLES}];
uniform int uDimpleCount;

attribute vec3 aBase;
attribute float aId;

varying float vDepth;
varying float vAlpha;
varying float vLatitude;
varying float vGlow;

${simplexNoise}

vec3 curlNoise(vec3 p) {
  const float e = 0.1;
  float dX = snoise(p + vec3(e, 0.0, 0.0)) - snoise(p - vec3(e, 0.0, 0.0));
  float dY = snoise(p + vec3(0.0, e, 0.0)) - snoise(p - vec3(0.0, e, 0.0));
  float dZ = snoise(p + vec3(0.0, 0.0, e)) - snoise(p - vec3(0.0, 0.0, e));
  vec3 curl = vec3(dY - dZ, dX - dZ, dX - dY);
  return curl / max(length(curl), 1e-6);
}

void main() {
  vec3 n = normalize(aBase);

  float wave = sin(3.0 * aBase.x + 0.8 * uTime) * sin(2.0 * aBase.y + 0.6 * uTime) * uRipple;
  vec3 p = n * (uRadius + wave);

  float glow = 0.0;
  if (uBurst > 0.0) {
    float intensity = uBurst < 0.3 ? smoothstep(0.0, 0.3, uBurst) : 1.0 - smoothstep(0.3, 1.0, uBurst);
    for (int i = 0; i < ${ORB_MAX_DIMPLES}; i++) {
      if (i >= uDimpleCount) break;
      float cap = smoothstep(0.9, 0.97, dot(n, uDimples[i]));
      glow = max(glow, cap * intensity * 1.2);
    }
  }

  p *= 1.0 + 0.15 * uVoice;

  // The birth path and the dissolve run in world space, where the parent stands.
  vec4 world = modelMatrix * vec4(p, 1.0);
  world.xyz = mix(uParentPos + uBirthOrigin, world.xyz, smoothstep(0.0, 1.0, uBirth));
  world.xyz += curlNoise(aBase * 2.0 + 0.5 * uTime) * uDissolve * 3.0 * uDissolve;

  vec4 mvPosition = viewMatrix * world;
  gl_Position = projectionMatrix * mvPosition;

  float depth = 0.5 + 0.5 * n.z;
  float size = mix(1.375, 3.125, depth);
  if (uBirth < 1.0) size *= 1.0 + 0.29 * (1.0 - smoothstep(0.0, 0.7, uBirth));
  size = mix(size, 0.05, uDissolve);
  size *= 1.0 + 0.2 * uVoice;
  float worldScale = length(modelMatrix[0].xyz);
  gl_PointSize = size * 8.0 / max(-mvPosition.z, 1e-3) * uPointScale * min(1.0, worldScale);

  vDepth = depth;
  vAlpha = (1.0 - uDissolve) * smoothstep(0.0, 0.3, uBirth);
  vLatitude = aBase.y;
  vGlow = glow;
}
`;

export const orbFragmentShader = /* glsl */ `
uniform vec3 uEquator;
uniform vec3 uPole;
uniform float uBrightness;
uniform float uBirth;

varying float vDepth;
varying float vAlpha;
varying float vLatitude;
varying float vGlow;

const vec3 WARM_WHITE = vec3(1.0, 0.95, 0.9);

void main() {
  float r = length(gl_PointCoord - vec2(0.5));
  if (r > 0.5) discard;
  // Falling edges written as 1 - smoothstep: reversed edges are undefined in GLSL.
  float shape = (1.0 - smoothstep(0.0, 0.35, r)) + 0.4 * (1.0 - smoothstep(0.1, 0.5, r)) +
    0.25 * (1.0 - smoothstep(0.0, 0.5, r));

  vec3 color = mix(uEquator, uPole, abs(vLatitude));
  float young = 1.0 - smoothstep(0.0, 0.7, uBirth);
  color = mix(color, WARM_WHITE, 0.24 * young);
  float birthBoost = 1.0 + 0.3 * young;
  color = mix(color, WARM_WHITE, 0.25 * vGlow);
  float burstBoost = 1.0 + 0.7 * vGlow;

  float depthAlpha = 0.18 + 0.67 * vDepth;
  float light = vDepth > 0.45 ? 1.0 + 1.2 * (vDepth - 0.45) : 0.7;
  // Pale themes would burn out under additive blending.
  float damping = mix(1.0, 0.7, dot(color, vec3(0.299, 0.587, 0.114)));

  gl_FragColor = vec4(
    color * uBrightness * birthBoost * light * burstBoost * shape * damping,
    shape * vAlpha * depthAlpha
  );
}
`;
