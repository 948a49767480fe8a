// The 3D orb's canvas draws every frame only while the orb can be seen: not
// behind a covering view, not in a hidden window.
import { act, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LayerShownContext } from '../../../lib/page/on-screen';
import { WorldOrb } from './world-orb';

// The canvas as the orb configures it; jsdom has no WebGL to draw with.
vi.mock('@react-three/fiber', () => ({
  Canvas: ({ frameloop }: { frameloop?: string }) => <canvas data-frameloop={frameloop} />,
  useFrame: () => {},
}));

const frameloop = () => document.querySelector('canvas')!.getAttribute('data-frameloop');

function hide(hidden: boolean) {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  act(() => void document.dispatchEvent(new Event('visibilitychange')));
}

afterEach(() => Reflect.deleteProperty(document, 'hidden'));

describe('the 3D orb’s frames', () => {
  it('run while the world is on top and the window shown, and stop otherwise', () => {
    const orb = (covered: boolean) => (
      <LayerShownContext value={!covered}>
        <WorldOrb />
      </LayerShownContext>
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
