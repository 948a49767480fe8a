// The stage: the 3D scene where WebGL is usable, else the focused member's
// 2D orb in its accent; and the 3D canvas draws only while it can be seen.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { webglStatusStore } from '../../../lib/page/webgl';
import { registerTheme } from '../../../stores/orb-themes';
import { useSwarmStore } from '../../../stores/swarm-store';
import SwarmStage from './swarm-stage';

// jsdom has no WebGL: the sea draws with a renderer that draws nothing, and no frames run.
vi.mock('../../../components/world/sea-scene', async (original) =>
  (await import('../../../test/stand-in-renderer')).seaSceneWithoutWebGL(
    await original<typeof import('../../../components/world/sea-scene')>(),
  ),
);

// The stage's canvas measures its box; jsdom has no observer and lays out nothing, so no renderer starts.
class NoResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}

beforeEach(() => vi.stubGlobal('ResizeObserver', NoResizeObserver));
afterEach(() => vi.unstubAllGlobals());

function renderStage() {
  return render(
    <QueryClientProvider client={new QueryClient()}>
      <SwarmStage />
    </QueryClientProvider>,
  );
}

const box = () => document.querySelector('[data-swarm-stage]')!;
const standIn = () => box().querySelector<HTMLElement>('[data-world-stand-in] [data-orb-stand-in]');

describe('the stage', () => {
  it.each([
    ['available', true],
    ['unknown', true],
    ['forced-off', false],
    ['broken', false],
  ] as const)('with WebGL %s holds the 3D stage: %s, else the 2D orb', (status, threeD) => {
    act(() => webglStatusStore.setState({ status }));
    renderStage();
    expect(box().querySelector('[data-stage-canvas]') !== null).toBe(threeD);
    expect(standIn() !== null).toBe(!threeD);
    if (!threeD) expect(box().querySelectorAll('canvas')).toHaveLength(0);
  });

  it.each([
    [0, 'rgba(255,109,0,0.95)0%'],
    [1, 'rgba(169,155,255,0.95)0%'],
  ])('draws the 2D orb of occupant %i in its accent', (index, stop) => {
    act(() => webglStatusStore.setState({ status: 'forced-off' }));
    act(() => useSwarmStore.getState().setFocusIndex(index));
    renderStage();
    expect(standIn()!.style.backgroundImage.replace(/\s+/g, '')).toContain(stop);
  });

  it('recolours the 2D orb when the focused occupant’s theme changes', () => {
    act(() => webglStatusStore.setState({ status: 'forced-off' }));
    act(() =>
      useSwarmStore.getState().setOrchestratorsFromHelpers([{ id: 'c-recolour', name: 'Wren', is_orchestrator: true }]),
    );
    renderStage();
    act(() => registerTheme('c-recolour', { equator: '#00ff00', pole: '#00aa00', accent: '#00ff00', brightness: 1 }));
    expect(standIn()!.style.backgroundImage.replace(/\s+/g, '')).toContain('rgba(0,255,0,0.95)0%');
  });
});
