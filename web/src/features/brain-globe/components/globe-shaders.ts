// The globe's shading: per-item colour and alpha, no depth writes, nearly
// clear fragments dropped, exponential-squared fog, round point sprites.
import { Color, NormalBlending, ShaderMaterial } from 'three';
import { FOG_COLOR, FOG_DENSITY, unitRgb } from '../../../lib/memory/globe/look';

/** Colours go to these shaders as written: they draw without the output conversion. */
export const shaderColor = (color: string) => new Color(...unitRgb(color));

const FOG_AND_DROP = /* glsl */ `
  uniform vec3 fogColor;
  uniform float fogDensity;
  varying float vDepth;
  vec4 fogged(vec3 color, float alpha) {
    if (alpha < 0.002) discard;
    float visibility = exp(-pow(fogDensity * vDepth, 2.0));
    return vec4(mix(fogColor, color, visibility), alpha);
  }
`;

function globeMaterial(
  vertexShader: string,
  fragmentShader: string,
  uniforms: Record<string, { value: unknown }> = {},
) {
  return new ShaderMaterial({
    vertexShader,
    fragmentShader,
    uniforms: { fogColor: { value: shaderColor(FOG_COLOR) }, fogDensity: { value: FOG_DENSITY }, ...uniforms },
    transparent: true,
    depthWrite: false,
    blending: NormalBlending,
  });
}

/** Per-item `aColor` and `aAlpha`; `model` places a vertex in model space. */
function colouredMaterial(model: string): ShaderMaterial {
  return globeMaterial(
    /* glsl */ `
      attribute vec3 aColor;
      attribute float aAlpha;
      varying vec3 vColor;
      varying float vAlpha;
      varying float vDepth;
      void main() {
        vColor = aColor;
        vAlpha = aAlpha;
        vec4 mv = modelViewMatrix * ${model};
        vDepth = -mv.z;
        gl_Position = projectionMatrix * mv;
      }`,
    /* glsl */ `
      varying vec3 vColor;
      varying float vAlpha;
      ${FOG_AND_DROP}
      void main() { gl_FragColor = fogged(vColor, vAlpha); }`,
  );
}

/** Instanced spheres: colour and alpha per instance. */
export const instanceMaterial = () => colouredMaterial('instanceMatrix * vec4(position, 1.0)');

/** Line segments: colour and alpha per vertex. */
export const lineMaterial = () => colouredMaterial('vec4(position, 1.0)');

/** Round points of one colour: `aAlpha` per point (0 hides it), `size` in pixels. */
export function pointMaterial(color: string, alpha: number, size: number): ShaderMaterial {
  return globeMaterial(
    /* glsl */ `
      attribute float aAlpha;
      uniform float size;
      varying float vAlpha;
      varying float vDepth;
      void main() {
        vAlpha = aAlpha;
        vec4 mv = modelViewMatrix * vec4(position, 1.0);
        vDepth = -mv.z;
        gl_PointSize = size;
        gl_Position = projectionMatrix * mv;
      }`,
    /* glsl */ `
      uniform vec3 color;
      uniform float opacity;
      varying float vAlpha;
      ${FOG_AND_DROP}
      void main() {
        float d = length(gl_PointCoord - vec2(0.5));
        gl_FragColor = fogged(color, opacity * vAlpha * (1.0 - smoothstep(0.3, 0.5, d)));
      }`,
    { color: { value: shaderColor(color) }, opacity: { value: alpha }, size: { value: size } },
  );
}
