// The flowing sea's GPU stages: the wave field of points, the drifting motes
// and the full-screen composite with its flame haze. All wave motion stays in
// the vertex stage, so a frame costs one draw of the sea and one of the motes.
import { simplexNoiseGlsl } from './simplex-noise';

const simplexNoise = simplexNoiseGlsl({ permuteOffset: '1.0', falloff: '0.6', scale: '42.0' });

// Six sine and cosine folds of a doubled point, drifting with time.
const fold = (name: string, curv: string, a: string, b: string, s: string, result: string) => /* glsl */ `
vec3 ${name}(vec3 p, float t) {
  p *= 2.0;
  p.x += ${curv} * sin(${s} * t + ${a} * p.y) + ${b} * t;
  p.y += ${curv} * cos(${s} * t + ${a} * p.x);
  p.y += ${curv} * sin(${s} * t + ${a} * p.z) + ${b} * t;
  p.z += ${curv} * cos(${s} * t + ${a} * p.y);
  p.z += ${curv} * sin(${s} * t + ${a} * p.x) + ${b} * t;
  p.x += ${curv} * cos(${s} * t + ${a} * p.z);
  return ${result};
}
`;

export const seaVertexShader = /* glsl */ `
uniform float uTime;
uniform float uStream;
uniform float uWaveHeight;
uniform float uFlow;
uniform float uScale;
uniform float uCrestCap;
uniform vec3 uCursor;
uniform float uCursorRadius;
uniform float uCursorStrength;
uniform float uActivity;
uniform vec3 uLow;
uniform vec3 uHigh;
uniform float uSize;
uniform vec2 uOrbCentre;
uniform float uOrbRadius;
uniform float uAspect;
uniform float uDip;
varying vec3 vColor;
varying float vFade;
${simplexNoise}
void main() {
  vec3 p = position;
  float x = 13.0 * p.x + 6.0 * p.y;
  float z = 25.0 * p.z;
  float flowT = uFlow * uTime;
  float height = uWaveHeight * (
    2.0 * snoise(vec3(0.08 * x, 0.08 * (z + uStream), 0.15 * flowT)) +
    0.8 * snoise(vec3(0.16 * x, 0.16 * (z + uStream), 0.3 * flowT)));
  // Peaks flatten, so the sea stays one floor that never rises over the orbs.
  height = min(height, uCrestCap);
  vec3 sea = vec3(x, height, z);
  vec4 world = modelMatrix * vec4(sea * uScale, 1.0);

  vec2 away = world.xz - uCursor.xz;
  float reach = length(away);
  if (reach > 0.0001) {
    world.xz += away / reach * smoothstep(uCursorRadius, 0.0, reach) * uCursorStrength * uActivity;
  }

  vec3 color = mix(uLow, uHigh, smoothstep(-3.0, 3.0, sea.y + 0.5 * sea.x));
  vec4 view = viewMatrix * world;
  float size = max(1.5, uSize * 10.0 / max(-view.z, 0.0001));

  // The focused orb presses the water aside: a dark pool under it, a glowing rim.
  vec4 clip = projectionMatrix * view;
  vec2 screen = clip.xy / max(clip.w, 0.0001);
  screen.x *= uAspect;
  float repel = 1.0 - smoothstep(0.55 * uOrbRadius, 1.5 * uOrbRadius, distance(screen, uOrbCentre));
  world.y -= repel * repel * uDip;
  vFade = 1.0 - 0.8 * repel;
  color *= 1.0 - 0.85 * smoothstep(0.12, 0.9, repel);
  color += uHigh * 0.4 * smoothstep(0.02, 0.3, repel) * (1.0 - smoothstep(0.3, 0.7, repel));
  vColor = color;

  gl_Position = projectionMatrix * viewMatrix * world;
  gl_PointSize = size;
}
`;

export const seaFragmentShader = /* glsl */ `
uniform float uOpacity;
uniform float uBrightness;
uniform float uAppear;
varying vec3 vColor;
varying float vFade;
void main() {
  float r = length(gl_PointCoord - 0.5);
  if (r > 0.5) discard;
  float alpha = smoothstep(0.5, 0.1, r) * vFade * uOpacity * uAppear;
  gl_FragColor = vec4(vColor * uBrightness, alpha);
}
`;

export const moteVertexShader = /* glsl */ `
attribute float aSize;
attribute float aSeed;
uniform float uTime;
uniform vec2 uResolution;
varying float vVisible;
${fold('warp', '0.9', '1.9', '0.02', '0.05', 'cos(p + vec3(1.0, 2.0, 4.0))')}
void main() {
  vec3 v = 4.0 * position + 1.2 * warp(position, uTime);
  vec4 view = modelViewMatrix * vec4(v, 1.0);
  float depth = -view.z;
  vVisible = (1.0 - smoothstep(5.0, 6.5, length(v))) * smoothstep(0.0, 0.5, depth);
  gl_Position = projectionMatrix * view;
  gl_PointSize = max(1.0, aSize * uResolution.y / 900.0 / max(depth, 0.0001));
}
`;

export const moteFragmentShader = /* glsl */ `
uniform vec3 uColor;
varying float vVisible;
void main() {
  float r = length(gl_PointCoord - 0.5);
  if (r > 0.5) discard;
  float glow = smoothstep(0.5, 0.0, r);
  gl_FragColor = vec4(uColor * glow, glow * vVisible * 0.6);
}
`;

export const compositeVertexShader = /* glsl */ `
varying vec2 vUv;
void main() {
  vUv = uv;
  gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 1.0);
}
`;

export const compositeFragmentShader = /* glsl */ `
uniform sampler2D tDiffuse;
uniform float uTime;
uniform vec3 uBackground;
uniform vec3 uFlameA;
uniform vec3 uFlameB;
uniform float uFlameAmount;
varying vec2 vUv;
${fold('warp3', '0.8', '1.9', '0.7', '1.0', '0.5 + 0.5 * cos(p + vec3(1.0, 2.0, 4.0))')}
void main() {
  vec2 uv = vUv * 2.0 - 1.0;
  vec3 w = pow(warp3(vec3(uv.x, sin(uv.y), uv.y), 1.5 * uTime), vec3(1.5));
  // It burns at the top and bottom edges, most at the top left and bottom right.
  float corner = smoothstep(-0.7, 1.0, -uv.y * uv.x);
  vec3 flame = (1.5 * uFlameA * w.x * w.y + uFlameB * w.z) * smoothstep(0.25, 1.0, abs(uv.y)) * corner * corner;
  vec3 scene = texture2D(tDiffuse, vUv).rgb;
  gl_FragColor = vec4(uBackground * (1.0 - 0.4 * length(uv)) + flame * uFlameAmount + scene, 1.0);
}
`;
