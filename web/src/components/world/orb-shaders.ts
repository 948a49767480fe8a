// The agent orb's GPU stages. Every motion of the orb (ripple, voice swell,
// birth path, dissolve) happens here, so a frame changes only uniforms.

// 3D simplex noise in the public webgl-noise formulation (Ashima Arts,
// Stefan Gustavson; MIT licence), with its final scale of 105.
const simplexNoise = /* glsl */ `
vec3 mod289(vec3 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec4 mod289(vec4 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec4 permute(vec4 x) { return mod289(((x * 34.0) + 10.0) * x); }
vec4 taylorInvSqrt(vec4 r) { return 1.79284291400159 - 0.85373472095314 * r; }

float snoise(vec3 v) {
  const vec2 C = vec2(1.0 / 6.0, 1.0 / 3.0);
  const vec4 D = vec4(0.0, 0.5, 1.0, 2.0);
  vec3 i = floor(v + dot(v, C.yyy));
  vec3 x0 = v - i + dot(i, C.xxx);
  vec3 g = step(x0.yzx, x0.xyz);
  vec3 l = 1.0 - g;
  vec3 i1 = min(g.xyz, l.zxy);
  vec3 i2 = max(g.xyz, l.zxy);
  vec3 x1 = x0 - i1 + C.xxx;
  vec3 x2 = x0 - i2 + C.yyy;
  vec3 x3 = x0 - D.yyy;
  i = mod289(i);
  vec4 p = permute(permute(permute(
      i.z + vec4(0.0, i1.z, i2.z, 1.0))
    + i.y + vec4(0.0, i1.y, i2.y, 1.0))
    + i.x + vec4(0.0, i1.x, i2.x, 1.0));
  float n_ = 0.142857142857;
  vec3 ns = n_ * D.wyz - D.xzx;
  vec4 j = p - 49.0 * floor(p * ns.z * ns.z);
  vec4 x_ = floor(j * ns.z);
  vec4 y_ = floor(j - 7.0 * x_);
  vec4 x = x_ * ns.x + ns.yyyy;
  vec4 y = y_ * ns.x + ns.yyyy;
  vec4 h = 1.0 - abs(x) - abs(y);
  vec4 b0 = vec4(x.xy, y.xy);
  vec4 b1 = vec4(x.zw, y.zw);
  vec4 s0 = floor(b0) * 2.0 + 1.0;
  vec4 s1 = floor(b1) * 2.0 + 1.0;
  vec4 sh = -step(h, vec4(0.0));
  vec4 a0 = b0.xzyw + s0.xzyw * sh.xxyy;
  vec4 a1 = b1.xzyw + s1.xzyw * sh.zzww;
  vec3 p0 = vec3(a0.xy, h.x);
  vec3 p1 = vec3(a0.zw, h.y);
  vec3 p2 = vec3(a1.xy, h.z);
  vec3 p3 = vec3(a1.zw, h.w);
  vec4 norm = taylorInvSqrt(vec4(dot(p0, p0), dot(p1, p1), dot(p2, p2), dot(p3, p3)));
  p0 *= norm.x;
  p1 *= norm.y;
  p2 *= norm.z;
  p3 *= norm.w;
  vec4 m = max(0.5 - vec4(dot(x0, x0), dot(x1, x1), dot(x2, x2), dot(x3, x3)), 0.0);
  m = m * m;
  return 105.0 * dot(m * m, vec4(dot(p0, x0), dot(p1, x1), dot(p2, x2), dot(p3, x3)));
}
`;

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
