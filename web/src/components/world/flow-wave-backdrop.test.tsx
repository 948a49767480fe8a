// The flowing sea: which form shows, in which colours, what a renderer that
// cannot start or a lost context does, and what unmounting leaves behind.
import { act, render } from '@testing-library/react';
import { AdditiveBlending, WebGLRenderer } from 'three';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LayerShownContext } from '../../lib/page/on-screen';
import { webglStatusStore, type WebglStatus } from '../../lib/page/webgl';
import { ManualClock } from '../../test/fakes';
import { StandInRenderer } from '../../test/stand-in-renderer';
import { registerTheme, themeFromColor } from '../../stores/orb-themes';
import { useSwarmStore } from '../../stores/swarm-store';
import { useWorldLookStore } from '../../stores/world-look-store';
import { FlowWaveBackdrop } from './flow-wave-backdrop';
import { buildSeaScene, CONTEXT_LOST_REASON, type SeaEnv, type SeaRenderer } from './sea-scene';
import { hexToRgba } from './sea-rules';

/** The page's facilities, with frames, timers, window listeners and the resize watch counted. */
function standIn(make: (canvas: HTMLCanvasElement) => SeaRenderer = (canvas) => new StandInRenderer(canvas)) {
  const clock = new ManualClock();
  const frames = new Map<number, () => void>();
  let nextFrame = 1;
  const renderers: SeaRenderer[] = [];
  let watching = 0;
  const env: Partial<SeaEnv> = {
    clock,
    random: () => 0.5,
    createRenderer: (canvas) => {
      const renderer = make(canvas);
      renderers.push(renderer);
      return renderer;
    },
    requestFrame: (run) => {
      frames.set(nextFrame, run);
      return nextFrame++;
    },
    cancelFrame: (handle) => void frames.delete(handle),
    devicePixelRatio: () => 3,
    watchSize: () => {
      watching += 1;
      return () => void (watching -= 1);
    },
  };
  return { env, clock, frames, renderers, watching: () => watching };
}

const canvas = () => document.querySelector<HTMLCanvasElement>('canvas[data-sea-canvas]');
const staticSea = () => document.querySelector<HTMLElement>('[data-static-sea]');
const glow = () =>
  staticSea()?.querySelector<HTMLElement>('[data-sea-glow]')?.style.getPropertyValue('background-image');
const setStatus = (status: WebglStatus) => webglStatusStore.setState({ status, reason: null });
/** The 2D sea shows the crest of this colour. */
const crestOf = (hex: string) => hexToRgba(hex, 0.22).replaceAll(',', ', ');

beforeEach(() => {
  // Mounting reports caught failures, and the renderer its own, on the console.
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('which sea shows', () => {
  it('draws the 3D sea on its own canvas while WebGL is usable', () => {
    setStatus('available');
    const { env, renderers, frames } = standIn();
    render(<FlowWaveBackdrop depth="far" env={env} />);
    expect(canvas()).not.toBeNull();
    expect(document.querySelector('[data-flow-sea="far"]')).toContainElement(canvas());
    expect(staticSea()).toBeNull();
    const renderer = renderers[0] as StandInRenderer;
    expect(renderer.canvas).toBe(canvas());
    // The device asks for 3; the sea never draws above 2.
    expect(renderer.ratio).toBe(2);
    expect(renderer.outputColorSpace).toBe('srgb');
    expect(frames.size).toBe(1);
  });

  it.each(['unavailable', 'forced-off', 'broken'] as const)('shows the 2D sea while WebGL is %s', (status) => {
    setStatus(status);
    const { env, renderers } = standIn();
    render(<FlowWaveBackdrop env={env} />);
    expect(canvas()).toBeNull();
    expect(staticSea()).toHaveAttribute('data-static-sea', 'world');
    expect(renderers).toEqual([]);
  });

  it('gives up on a renderer that cannot start: no canvas, WebGL broken with its message, the 2D sea', () => {
    let message = '';
    try {
      new WebGLRenderer({ canvas: document.createElement('canvas') });
    } catch (error) {
      message = (error as Error).message;
    }
    expect(message).not.toBe('');
    setStatus('available');
    render(<FlowWaveBackdrop />);
    expect(canvas()).toBeNull();
    expect(document.querySelector('canvas')).toBeNull();
    expect(webglStatusStore.getState()).toMatchObject({ status: 'broken', reason: message });
    expect(staticSea()).not.toBeNull();
  });
});

describe('the 2D sea’s colours', () => {
  const focus = (id: string) => {
    const index = useSwarmStore.getState().orchestrators.findIndex((entry) => entry.id === id);
    useSwarmStore.setState({ focusIndex: index });
  };

  it.each<[string, () => void, string]>([
    ['the lead', () => focus('olvy'), '#ffb627'],
    ['Brain', () => focus('brain'), '#8b83e8'],
    [
      'the lead with its own floor',
      () => useWorldLookStore.getState().apply({ floor_color: '#00ff00', floor_synced: false }),
      '#00ff00',
    ],
    [
      'the lead with a synced floor',
      () => useWorldLookStore.getState().apply({ floor_color: '#00ff00', floor_synced: true }),
      '#ffb627',
    ],
    [
      'Brain with the lead’s floor',
      () => (useWorldLookStore.getState().apply({ floor_color: '#00ff00', floor_synced: false }), focus('brain')),
      '#8b83e8',
    ],
    ['nobody', () => useSwarmStore.setState({ orchestrators: [] }), '#FFB07A'],
  ])('follow %s', (_label, arrange, crest) => {
    setStatus('forced-off');
    render(<FlowWaveBackdrop />);
    act(arrange);
    expect(glow()).toContain(crestOf(crest));
  });

  it('change when the focused companion’s theme is registered again', () => {
    setStatus('forced-off');
    render(<FlowWaveBackdrop />);
    act(() =>
      useSwarmStore.getState().setOrchestratorsFromHelpers([{ id: 'h-sea', name: 'Sea Tester', color: '#8b83e8' }]),
    );
    expect(glow()).toContain(crestOf('#8b83e8'));
    act(() => registerTheme('h-sea', themeFromColor('#1234ab')));
    expect(glow()).toContain(crestOf('#1234ab'));
  });
});

describe('a failure while the sea draws', () => {
  it.each([
    ['a WebGL error', new Error('WebGL: INVALID_OPERATION'), 'broken', '#8b83e8'],
    ['any other error', new TypeError('size is not a function'), 'available', '#FFB07A'],
  ])('%s: the 2D sea shows, in the right colours', async (_label, error, status, crest) => {
    setStatus('available');
    act(() => useSwarmStore.setState({ focusIndex: 1 }));
    const { env, renderers } = standIn((made) => {
      const renderer = new StandInRenderer(made);
      renderer.setPixelRatio = () => {
        throw error;
      };
      return renderer;
    });
    render(<FlowWaveBackdrop env={env} />);
    expect(canvas()).toBeNull();
    // The boundary reports the failure after it has drawn its fallback.
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(webglStatusStore.getState().status).toBe(status);
    // The boundary's fallback keeps the default colours; a broken status shows the theme's.
    expect(glow()).toContain(crestOf(crest));
    expect((renderers[0] as StandInRenderer).disposed).toBe(true);
  });
});

describe('a lost context', () => {
  const lose = () => {
    const event = new Event('webglcontextlost', { cancelable: true });
    canvas()!.dispatchEvent(event);
    return event;
  };
  const restore = () => canvas()!.dispatchEvent(new Event('webglcontextrestored'));

  it.each<[string, string, number, boolean]>([
    ['restored after 2,999 ms: the 3D sea stays', 'lose 0, restore 2999', 10_000, true],
    ['never restored: still the 3D sea at 2,999 ms', 'lose 0', 2_999, true],
    ['never restored: the 2D sea at 3,000 ms', 'lose 0', 3_000, false],
    ['lost again before the grace ends: the first loss counts', 'lose 0, lose 2000', 3_000, false],
    ['restored, then lost for good: a new grace', 'lose 0, restore 1000, lose 2000', 4_999, true],
    [
      'restored, then lost for good: the 2D sea when the new grace ends',
      'lose 0, restore 1000, lose 2000',
      5_000,
      false,
    ],
  ])('%s', (_label, script, until, stays) => {
    const steps = script.split(', ').map((step) => step.split(' ') as ['lose' | 'restore', string]);
    setStatus('available');
    const { env, clock } = standIn();
    render(<FlowWaveBackdrop env={env} />);
    for (const [what, at] of steps) {
      act(() => clock.advance(Number(at) - clock.time));
      if (what === 'lose') expect(lose().defaultPrevented).toBe(true);
      else restore();
    }
    act(() => clock.advance(until - clock.time));
    expect(canvas() !== null).toBe(stays);
    expect(staticSea() !== null).toBe(!stays);
    expect(webglStatusStore.getState()).toEqual(
      expect.objectContaining(stays ? { status: 'available' } : { status: 'broken', reason: CONTEXT_LOST_REASON }),
    );
  });
});

describe('unmounting', () => {
  it.each([
    ['while drawing', false],
    ['during a context loss', true],
  ])('%s leaves no frame, timer, listener or watcher, and disposes the renderer', (_label, lost) => {
    setStatus('available');
    const listening = new Map<string, number>();
    const count = (type: string, by: number) => listening.set(type, (listening.get(type) ?? 0) + by);
    const add = window.addEventListener.bind(window);
    const remove = window.removeEventListener.bind(window);
    vi.spyOn(window, 'addEventListener').mockImplementation((type, listener, options) => {
      count(type, 1);
      add(type, listener, options);
    });
    vi.spyOn(window, 'removeEventListener').mockImplementation((type, listener, options) => {
      count(type, -1);
      remove(type, listener, options);
    });
    const { env, clock, frames, renderers, watching } = standIn();
    const { unmount } = render(<FlowWaveBackdrop env={env} />);
    expect(listening.get('mousemove')).toBe(1);
    expect(watching()).toBe(1);
    if (lost) canvas()!.dispatchEvent(new Event('webglcontextlost', { cancelable: true }));
    expect(clock.pending()).toEqual(lost ? [3_000] : []);
    unmount();
    expect(frames.size).toBe(0);
    expect(clock.pending()).toEqual([]);
    expect([...listening.values()].every((left) => left === 0)).toBe(true);
    expect(watching()).toBe(0);
    expect((renderers[0] as StandInRenderer).disposed).toBe(true);
    expect(canvas()).toBeNull();
    expect(webglStatusStore.getState().status).toBe('available');
  });
});

describe('resting while nobody can see it', () => {
  const hide = (hidden: boolean) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    act(() => void document.dispatchEvent(new Event('visibilitychange')));
  };
  afterEach(() => Reflect.deleteProperty(document, 'hidden'));

  it.each([
    [
      'behind a covering view',
      (cover: (covered: boolean) => void) => cover(true),
      (cover: (c: boolean) => void) => cover(false),
    ],
    ['in a hidden window', () => hide(true), () => hide(false)],
  ])('asks for no frame %s, and for one frame as soon as it is seen again', (_label, away, back) => {
    setStatus('available');
    const { env, frames } = standIn();
    const sea = (covered: boolean) => (
      <LayerShownContext value={!covered}>
        <FlowWaveBackdrop env={env} />
      </LayerShownContext>
    );
    const { rerender } = render(sea(false));
    const cover = (covered: boolean) => rerender(sea(covered));
    expect(frames.size).toBe(1);
    away(cover);
    expect(frames.size).toBe(0);
    back(cover);
    expect(frames.size).toBe(1);
    expect(canvas()).not.toBeNull();
  });

  it('mounts resting under a covering view', () => {
    setStatus('available');
    const { env, frames, renderers } = standIn();
    render(
      <LayerShownContext value={false}>
        <FlowWaveBackdrop env={env} />
      </LayerShownContext>,
    );
    expect(renderers).toHaveLength(1);
    expect(frames.size).toBe(0);
  });
});

describe('the scene', () => {
  it('is one additive point cloud of 120,801 vertices and 40 motes, none culled or writing depth', () => {
    let drawn = 0;
    const random = () => [0, 0.25, 1][drawn++ % 3]!;
    const { sea, motes, seaGroup, dispose } = buildSeaScene(random);
    expect(sea.geometry.attributes.position!.count).toBe(120_801);
    expect(motes.geometry.attributes.position!.count).toBe(40);
    for (const points of [sea, motes]) {
      expect(points.material.blending).toBe(AdditiveBlending);
      expect(points.material.depthWrite).toBe(false);
      expect(points.frustumCulled).toBe(false);
    }
    expect(sea.material.transparent).toBe(true);
    expect(motes.material.depthTest).toBe(false);
    expect(sea.parent).toBe(seaGroup);
    expect(seaGroup.position.toArray()).toEqual([2.5, -3.5, 6]);
    // Positions in [-1, 1], sizes 24 × (0.4 + a fraction), one seed each, in that order per mote.
    const positions = [...(motes.geometry.attributes.position!.array as Float32Array)];
    expect(Math.min(...positions)).toBeGreaterThanOrEqual(-1);
    expect(Math.max(...positions)).toBeLessThanOrEqual(1);
    const sizes = [...(motes.geometry.attributes.aSize!.array as Float32Array)];
    expect(sizes.every((size) => size >= 24 * 0.4 && size <= 24 * 1.4)).toBe(true);
    expect(motes.geometry.attributes.aSeed!.count).toBe(40);
    dispose();
  });
});
