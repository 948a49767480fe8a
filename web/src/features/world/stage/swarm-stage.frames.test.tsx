// The stage's canvas draws every frame only while it can be seen: not behind
// a covering view, not in a hidden window.
import { act, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LayerShownContext } from '../../../lib/page/on-screen';
import SwarmStage from './swarm-stage';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { webglStatusStore } from '../../../lib/page/webgl';

// The canvas as the orb configures it; jsdom has no WebGL to draw with.
vi.mock('@react-three/fiber', () => ({
  Canvas: ({ frameloop }: { frameloop?: string }) => <canvas data-frameloop={frameloop} />,
  useFrame: () => {},
}));

const frameloop = () => document.querySelector('[data-stage-canvas] canvas')!.getAttribute('data-frameloop');

function hide(hidden: boolean) {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  act(() => void document.dispatchEvent(new Event('visibilitychange')));
}

afterEach(() => Reflect.deleteProperty(document, 'hidden'));

// The sea is drawn by its own canvas; the stage's is the one asked about.
vi.mock('../../../components/world/flow-wave-backdrop', () => ({ FlowWaveBackdrop: () => null }));

describe('the stage’s frames', () => {
  it('run while the world is on top and the window shown, and stop otherwise', () => {
    act(() => webglStatusStore.setState({ status: 'available' }));
    const client = new QueryClient();
    const orb = (covered: boolean) => (
      <QueryClientProvider client={client}>
        <LayerShownContext value={!covered}>
          <SwarmStage />
        </LayerShownContext>
      </QueryClientProvider>
    );
    const { rerender } = render(orb(false));
    expect(frameloop()).toBe('always');
    rerender(orb(true));
    expect(frameloop()).toBe('never');
    rerender(orb(false));
    expect(frameloop()).toBe('always');
    hide(true);
    expect(frameloop()).toBe('never');
    hide(false);
    expect(frameloop()).toBe('always');
  });
});
