// The orb in the world's box: the focused occupant's, thinking while the chat
// marks that occupant as thinking, and its 2D stand-in in the occupant's accent
// while 3D is off.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, render, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { webglStatusStore } from '../../../lib/page/webgl';
import { useChatStore } from '../../../stores/chat-store';
import { registerTheme } from '../../../stores/orb-themes';
import { useSwarmStore } from '../../../stores/swarm-store';
import { holdsThinking, useFocusedOrb, type Occupant } from '../hooks/focused-orb';
import { WorldSection } from './world-section';

// jsdom has no WebGL: the sea draws with a renderer that draws nothing, and no frames run.
vi.mock('../../../components/world/sea-scene', async (original) =>
  (await import('../../../test/stand-in-renderer')).seaSceneWithoutWebGL(
    await original<typeof import('../../../components/world/sea-scene')>(),
  ),
);

// The orb's canvas measures its box; jsdom has no observer and lays out nothing, so no renderer starts.
class NoResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}

beforeEach(() => vi.stubGlobal('ResizeObserver', NoResizeObserver));
afterEach(() => vi.unstubAllGlobals());

const lead: Occupant = { id: '6f1c2a9e-0b7d-4c1e-9a55-2d3f4e5a6b7c', label: 'Olvy' };

describe('holdsThinking', () => {
  it.each<[string, Occupant | undefined, string | null, boolean]>([
    ['the lead by its name', { id: 'olvy', label: 'Olvy' }, 'olvy', true],
    ['a lead with a cloud id, by its name', lead, 'olvy', true],
    ['a lead with a cloud id, by that id', lead, lead.id, true],
    ['another occupant', { id: 'brain', label: 'Brain' }, 'olvy', false],
    ['nothing in focus', undefined, 'olvy', false],
    ['no marker', lead, null, false],
    ['an empty marker', { id: '', label: '' }, '', false],
    ['a name that only starts the same', { id: 'c-1', label: 'Nova Scout' }, 'nova', false],
  ])('%s', (_name, occupant, slug, holds) => {
    expect(holdsThinking(occupant, slug)).toBe(holds);
  });
});

describe('useFocusedOrb', () => {
  it('thinks while the focused occupant holds the marker, and not for another', () => {
    const { result } = renderHook(() => useFocusedOrb());
    expect(result.current).toEqual({ id: 'olvy', thinking: false });
    act(() => useChatStore.getState().setThinkingAgent('olvy'));
    expect(result.current).toEqual({ id: 'olvy', thinking: true });
    act(() => useSwarmStore.getState().setFocusIndex(1));
    expect(result.current).toEqual({ id: 'brain', thinking: false });
    act(() => useSwarmStore.getState().setFocusIndex(0));
    act(() => useChatStore.getState().setThinkingAgent(null));
    expect(result.current).toEqual({ id: 'olvy', thinking: false });
  });

  it('follows the lead once the roster holds it under its cloud id', () => {
    act(() =>
      useSwarmStore.getState().setOrchestratorsFromHelpers([{ id: lead.id, name: 'Olvy', is_orchestrator: true }]),
    );
    act(() => useChatStore.getState().setThinkingAgent('olvy'));
    const { result } = renderHook(() => useFocusedOrb());
    expect(result.current).toEqual({ id: lead.id, thinking: true });
  });
});

function renderSection() {
  return render(
    <QueryClientProvider client={new QueryClient()}>
      <WorldSection />
    </QueryClientProvider>,
  );
}

const box = () => document.querySelector('[data-world-box]')!;
const standIn = () => box().querySelector<HTMLElement>('[data-world-orb-stand-in] [data-orb-stand-in]');

describe('the orb in the world’s box', () => {
  it.each([
    ['available', true],
    ['unknown', true],
    ['forced-off', false],
    ['broken', false],
  ] as const)('with WebGL %s holds the 3D orb: %s, else the 2D one', (status, threeD) => {
    act(() => webglStatusStore.setState({ status }));
    renderSection();
    expect(box().querySelector('[data-world-orb]') !== null).toBe(threeD);
    expect(standIn() !== null).toBe(!threeD);
    if (!threeD) expect(box().querySelectorAll('canvas')).toHaveLength(0);
  });

  it.each([
    [0, 'rgba(255,109,0,0.95)0%'],
    [1, 'rgba(169,155,255,0.95)0%'],
  ])('draws the 2D orb of occupant %i in its accent', (index, stop) => {
    act(() => webglStatusStore.setState({ status: 'forced-off' }));
    act(() => useSwarmStore.getState().setFocusIndex(index));
    renderSection();
    expect(standIn()!.style.backgroundImage.replace(/\s+/g, '')).toContain(stop);
  });

  it('recolours the 2D orb when the focused occupant’s theme changes', () => {
    act(() => webglStatusStore.setState({ status: 'forced-off' }));
    act(() =>
      useSwarmStore.getState().setOrchestratorsFromHelpers([{ id: 'c-recolour', name: 'Wren', is_orchestrator: true }]),
    );
    renderSection();
    act(() => registerTheme('c-recolour', { equator: '#00ff00', pole: '#00aa00', accent: '#00ff00', brightness: 1 }));
    expect(standIn()!.style.backgroundImage.replace(/\s+/g, '')).toContain('rgba(0,255,0,0.95)0%');
  });
});
