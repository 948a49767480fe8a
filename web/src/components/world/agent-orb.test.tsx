// The agent orb in a scene: one point cloud drawn additively without depth
// writes, built again only when its count changes, and its uniforms written
// frame by frame from its inputs, its levels and its theme.
import ReactThreeTestRenderer from '@react-three/test-renderer';
import { act } from 'react';
import { AdditiveBlending, Color, LinearSRGBColorSpace, type Points, type ShaderMaterial, type Vector3 } from 'three';
import { afterEach, describe, expect, it } from 'vitest';
import { graphicsStore } from '../../stores/graphics-store';
import { PRODUCT_THEME, registerTheme } from '../../stores/orb-themes';
import { setVoiceAmplitudeRaw } from '../../stores/voice-store';
import { AgentOrb, type AgentOrbProps } from './agent-orb';

type Renderer = Awaited<ReturnType<typeof ReactThreeTestRenderer.create>>;

async function mount(props: AgentOrbProps) {
  const renderer = await ReactThreeTestRenderer.create(<AgentOrb {...props} />);
  const found = renderer.scene.findAllByType('Points');
  expect(found).toHaveLength(1);
  const points = () => renderer.scene.findByType('Points').instance as Points;
  const uniforms = () => (points().material as ShaderMaterial).uniforms;
  const value = (name: string) => uniforms()[name]!.value as number;
  return { renderer, points, uniforms, value };
}

const hex = (color: Color) => `#${color.getHexString(LinearSRGBColorSpace)}`;

let open: Renderer | null = null;
afterEach(async () => {
  await open?.unmount();
  open = null;
  setVoiceAmplitudeRaw(0);
});

describe('AgentOrb', () => {
  it('draws one point cloud, never culled, additive, transparent, without depth writes, at its position', async () => {
    const { renderer, points } = await mount({ agentId: 'olvy', position: [1, 2, 3] });
    open = renderer;
    const cloud = points();
    const material = cloud.material as ShaderMaterial;
    expect(cloud.frustumCulled).toBe(false);
    expect(material.blending).toBe(AdditiveBlending);
    expect(material.transparent).toBe(true);
    expect(material.depthWrite).toBe(false);
    expect(cloud.parent!.position.toArray()).toEqual([1, 2, 3]);
    expect(cloud.geometry.getAttribute('position')).toBe(cloud.geometry.getAttribute('aBase'));
  });

  it.each([
    [1, 1, 2_500],
    [1, 0.75, 1_875],
    [3, 0.5, 400],
  ] as const)('a tier %i orb at density %s holds %i particles', async (tier, density, count) => {
    act(() => graphicsStore.getState().setParticleDensity(density));
    const { renderer, points } = await mount({ agentId: 'olvy', tier });
    open = renderer;
    expect(points().geometry.getAttribute('position').count).toBe(count);
    expect(points().geometry.getAttribute('aId').count).toBe(count);
  });

  it('keeps its positions through frames and builds new ones for a new density', async () => {
    const { renderer, points } = await mount({ agentId: 'olvy', tier: 2 });
    open = renderer;
    const first = points().geometry.getAttribute('position').array;
    await renderer.advanceFrames(5, 1 / 60);
    await renderer.update(<AgentOrb agentId="olvy" tier={2} thinking />);
    await renderer.advanceFrames(5, 1 / 60);
    expect(points().geometry.getAttribute('position').array).toBe(first);

    await act(async () => graphicsStore.getState().setParticleDensity(0.5));
    const rebuilt = points().geometry.getAttribute('position').array;
    expect(rebuilt).not.toBe(first);
    expect(rebuilt).toHaveLength(750 * 3);
  });

  it('recolours a living orb on the next frame when its theme is registered anew', async () => {
    registerTheme('orb-test-recolour', { equator: '#102030', pole: '#405060', accent: '#405060', brightness: 1 });
    const { renderer, uniforms } = await mount({ agentId: 'orb-test-recolour' });
    open = renderer;
    await renderer.advanceFrames(1, 1 / 60);
    expect(hex(uniforms().uEquator!.value as Color)).toBe('#102030');
    expect(hex(uniforms().uPole!.value as Color)).toBe('#405060');

    registerTheme('orb-test-recolour', { equator: '#a0b0c0', pole: '#d0e0f0', accent: '#d0e0f0', brightness: 0.5 });
    await renderer.advanceFrames(1, 1 / 60);
    expect(hex(uniforms().uEquator!.value as Color)).toBe('#a0b0c0');
    expect(hex(uniforms().uPole!.value as Color)).toBe('#d0e0f0');
  });

  it.each<[string, Partial<AgentOrbProps>, Record<string, number>]>([
    ['a focused idle orb', { focused: true }, { uBrightness: 1.5625, uPointScale: 1.4375, uRipple: 0.06 }],
    ['an unfocused orb', { crisp: 1.3 }, { uBrightness: 1.625, uPointScale: 1.3 }],
    ['a thinking focused orb', { focused: true, thinking: true }, { uBrightness: 3.3625, uRipple: 0.14 }],
    ['an orb told its voice', { voiceAmplitude: 1, noiseAmp: 0.18 }, { uVoice: 0.85, uRipple: 0.18 }],
    [
      'a being born and dissolving orb',
      { birthProgress: 0.4, dissolve: 0.3, birthSweep: 0.2, radius: 1.224 },
      { uBirth: 0.4, uDissolve: 0.3, uBurst: 0.2, uRadius: 1.224 },
    ],
  ])('writes the uniforms of %s after a long frame', async (_name, props, expected) => {
    const { renderer, value } = await mount({ agentId: 'olvy', ...props });
    open = renderer;
    await renderer.advanceFrames(1, 0.5);
    for (const [name, wanted] of Object.entries(expected)) expect(value(name)).toBeCloseTo(wanted, 10);
  });

  it('takes the voice level from the live connection every frame when told to', async () => {
    const { renderer, value } = await mount({ agentId: 'olvy', liveVoice: true, voiceAmplitude: 0 });
    open = renderer;
    setVoiceAmplitudeRaw(1);
    await renderer.advanceFrames(1, 1 / 60);
    expect(value('uVoice')).toBeCloseTo(0.85, 10);
    // Brightness 1.25 + 6.96 × 0.85, ripple 0.06 + 0.52 × 0.85.
    expect(value('uBrightness')).toBeCloseTo(1.25 + 6.96 * 0.85, 10);
    expect(value('uRipple')).toBeCloseTo(0.06 + 0.52 * 0.85, 10);
    setVoiceAmplitudeRaw(0);
    await renderer.advanceFrames(1, 1 / 60);
    expect(value('uVoice')).toBeCloseTo(0.82 * 0.85, 10);
  });

  it('spins faster while thinking and settles to the plain turn once the level has fallen to 0', async () => {
    const { renderer, points } = await mount({ agentId: 'olvy', thinking: true });
    open = renderer;
    const turn = () => points().parent!.rotation.y;
    await renderer.advanceFrames(10, 0.1);
    const spun = turn();
    // Far above the plain turn of 0.15 rad/s alone over a second.
    expect(spun).toBeGreaterThan(0.3);

    await renderer.update(<AgentOrb agentId="olvy" thinking={false} />);
    await renderer.advanceFrames(100, 0.1);
    const settled = turn();
    await renderer.advanceFrames(10, 0.1);
    // Only the scene clock turns it now: no extra spin between the two reads.
    expect(turn() - settled).toBeLessThan(0.15 * 1.5);
  });

  it('passes the first 8 dimples, turned into the orb’s frame', async () => {
    const directions = Array.from({ length: 10 }, (_, i): [number, number, number] => [0, i % 2 === 0 ? 1 : -1, 0]);
    const { renderer, uniforms, value } = await mount({ agentId: 'olvy', dimpleDirections: directions });
    open = renderer;
    await renderer.advanceFrames(1, 1 / 60);
    expect(value('uDimpleCount')).toBe(8);
    const slots = uniforms().uDimples!.value as Vector3[];
    expect(slots.map((slot) => Math.round(slot.y))).toEqual([1, -1, 1, -1, 1, -1, 1, -1]);
  });

  it('draws in the product theme for an agent without one', async () => {
    const { renderer, uniforms, value } = await mount({ agentId: 'orb-test-never-registered', focused: true });
    open = renderer;
    await renderer.advanceFrames(1, 1 / 60);
    expect(hex(uniforms().uEquator!.value as Color)).toBe(PRODUCT_THEME.equator);
    expect(value('uBrightness')).toBeCloseTo(1.5625 * PRODUCT_THEME.brightness, 10);
  });
});
