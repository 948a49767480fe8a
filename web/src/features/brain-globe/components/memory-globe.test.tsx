// The globe's scene: the same few objects however large the graph, styled by
// the selection, released when rebuilt or unmounted, and still while motion is off.
import ReactThreeTestRenderer from '@react-three/test-renderer';
import { act } from 'react';
import type { BufferAttribute, InstancedMesh, Object3D, Points } from 'three';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ManualClock } from '../../../test/fakes';
import { seededRandom } from '../../../lib/memory/globe/sky';
import type { GraphEdge } from '../../../lib/memory/model';
import { graphNode } from '../../../lib/memory/test-nodes';
import { useBrainFocusStore } from '../../../stores/brain-focus-store';
import { resetGlobeControl, useGlobeControl } from '../hooks/globe-control';
import { GlobeView } from '../hooks/globe-view';
import { BrainGlobeScene, type BrainGlobeSceneProps } from './memory-globe';

type Renderer = Awaited<ReturnType<typeof ReactThreeTestRenderer.create>>;
let open: Renderer | null = null;
afterEach(async () => {
  await open?.unmount();
  open = null;
  resetGlobeControl();
});

const TYPES = ['memory', 'person', 'topic', 'epoch', 'event', 'file', 'cluster'];
function graph(count: number) {
  const nodes = Array.from({ length: count }, (_, i) =>
    graphNode({ id: `n${i}`, type: TYPES[i % TYPES.length] as string }),
  );
  const edges: GraphEdge[] = nodes.slice(1).map((n, i) => ({ src: `n${i % 50}`, dst: n.id }));
  return { nodes, edges };
}

async function mount(count: number, extra: Partial<BrainGlobeSceneProps> = {}) {
  const props: BrainGlobeSceneProps = {
    ...graph(count),
    emphasis: new Map(),
    random: seededRandom(1),
    clock: new ManualClock(),
    ...extra,
  };
  open = await ReactThreeTestRenderer.create(<BrainGlobeScene {...props} />);
  const group = open.scene.children[0]!.instance as Object3D;
  return { renderer: open, group, props };
}

/** The kinds of the group's drawn objects, by name, in drawing order. */
function shape(group: Object3D) {
  const drawn: string[] = [];
  group.traverse((o) => {
    if ((o as InstancedMesh).isInstancedMesh) drawn.push(`instanced ${o.name}`);
    else if ((o as unknown as { isLineSegments?: boolean }).isLineSegments) drawn.push(`lines ${o.name}`);
    else if ((o as Points).isPoints) drawn.push(`points ${o.name || o.parent?.name}`);
  });
  return drawn;
}

const named = (group: Object3D, name: string) => group.getObjectByName(name)!;
const alphaOf = (mesh: Object3D, i: number) =>
  ((mesh as InstancedMesh).geometry.getAttribute('aAlpha') as BufferAttribute).getX(i);

describe('the memory globe scene', () => {
  it('holds the same objects for 10 nodes and for 5,000', async () => {
    const small = await mount(10);
    expect(small.group.name).toBe('brain-globe');
    const few = shape(small.group);
    expect(few).toEqual([
      'points brain-sky',
      'instanced brain-halos',
      'instanced brain-cores',
      'lines brain-links',
      'points brain-sparks',
    ]);
    expect(['brain-orbitals', 'brain-frame', 'brain-sky'].every((n) => small.group.getObjectByName(n))).toBe(true);
    await small.renderer.unmount();
    const large = await mount(5_000);
    expect(shape(large.group)).toEqual(few);
    expect((named(large.group, 'brain-cores') as InstancedMesh).count).toBe(5_000);
  });

  it('reports the count drawn, and rewrites the cores when a node is selected', async () => {
    const onDrawn = vi.fn();
    const { group, props } = await mount(10, { onDrawn });
    expect(onDrawn).toHaveBeenLastCalledWith(10);
    const cores = named(group, 'brain-cores');
    expect(alphaOf(cores, 3)).toBeCloseTo(0.9, 5);
    await act(async () => useBrainFocusStore.getState().selectNode(props.nodes[0]!));
    expect(alphaOf(cores, 0)).toBeCloseTo(1, 5);
    // n3 is not linked to n0: it dims.
    expect(alphaOf(cores, 3)).toBeCloseTo(0.19, 5);
    expect(named(group, 'brain-cores')).toBe(cores);
  });

  it('releases the old objects when the graph changes, and the last ones when unmounted', async () => {
    const { renderer, group, props } = await mount(10);
    const cores = named(group, 'brain-cores') as InstancedMesh;
    const released = vi.fn();
    cores.geometry.addEventListener('dispose', released);
    await renderer.update(<BrainGlobeScene {...props} {...graph(12)} />);
    expect(released).toHaveBeenCalledTimes(1);
    const next = renderer.scene.children[0]!.instance as Object3D;
    const nextCores = named(next, 'brain-cores') as InstancedMesh;
    expect(nextCores.count).toBe(12);
    const releasedToo = vi.fn();
    nextCores.geometry.addEventListener('dispose', releasedToo);
    await renderer.unmount();
    open = null;
    expect(releasedToo).toHaveBeenCalledTimes(1);
  });

  it('keeps the sparks still while motion is paused, and moves them when it is on', async () => {
    const { renderer, group } = await mount(200);
    const sparks = named(group, 'brain-sparks') as Points;
    const position = () => [...(sparks.geometry.getAttribute('position') as BufferAttribute).array.slice(0, 3)];
    const first = position();
    await act(async () => renderer.advanceFrames(3, 0.02));
    const moved = position();
    expect(moved).not.toEqual(first);
    await act(async () => useBrainFocusStore.getState().setMotionPaused(true));
    const paused = position();
    await act(async () => renderer.advanceFrames(3, 0.02));
    expect(position()).toEqual(paused);
  });
});

describe('the globe camera from the toolbar', () => {
  it('zooms in up to 450 %, out down to 50 %, and flies home on reset', async () => {
    const { renderer } = await mount(10);
    const control = () => useGlobeControl.getState();
    await act(async () => renderer.advanceFrames(400, 1 / 60));
    expect(control().zoom).toBeCloseTo(1, 2);
    for (let i = 0; i < 100; i += 1) control().request({ kind: 'zoom', factor: 1.18 });
    await act(async () => renderer.advanceFrames(1, 1 / 60));
    expect(Math.round(100 * control().zoom)).toBe(450);
    for (let i = 0; i < 100; i += 1) control().request({ kind: 'zoom', factor: 1 / 1.18 });
    await act(async () => renderer.advanceFrames(1, 1 / 60));
    expect(Math.round(100 * control().zoom)).toBe(50);
    control().request({ kind: 'reset' });
    await act(async () => renderer.advanceFrames(200, 1 / 60));
    expect(Math.round(100 * control().zoom)).toBe(100);
  });
});

describe('fly requests', () => {
  it('frames the asked node, zoomed in to at least 135 %', async () => {
    const { renderer, props } = await mount(10);
    await act(async () => renderer.advanceFrames(400, 1 / 60));
    await act(async () => useBrainFocusStore.getState().requestFlyTo(props.nodes[3]!.id));
    await act(async () => renderer.advanceFrames(200, 1 / 60));
    expect(useGlobeControl.getState().zoom).toBeGreaterThanOrEqual(1.35 - 0.005);
  });
});

describe('the globe seen by the layers over it', () => {
  it('publishes where every node stands, moved by a drag and zoomed out by the wheel to 50 %', async () => {
    const view = new GlobeView();
    const { renderer } = await mount(10, { view });
    await act(async () => renderer.advanceFrames(400, 1 / 60));
    const frame = view.frame!;
    expect(frame.nodes).toHaveLength(10);
    expect(frame.compass.length).toBeGreaterThan(0);
    // The test canvas has no size on screen: depth shows the turn.
    const before = frame.nodes.map((n) => n.depth);
    const control = () => useGlobeControl.getState();
    control().request({ kind: 'orbit', dx: 120, dy: 0 });
    await act(async () => renderer.advanceFrames(120, 1 / 60));
    expect(view.frame!.nodes.map((n) => n.depth)).not.toEqual(before);
    for (let i = 0; i < 100; i += 1) control().request({ kind: 'wheel', pixels: 300 });
    await act(async () => renderer.advanceFrames(1, 1 / 60));
    expect(Math.round(100 * control().zoom)).toBe(50);
  });
});
