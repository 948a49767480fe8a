// Which orb the world shows: the focused occupant's, thinking while the chat
// marks that occupant as thinking.
import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useChatStore } from '../../../stores/chat-store';
import { useSwarmStore } from '../../../stores/swarm-store';
import { holdsThinking, useFocusedOrb, type Occupant } from './focused-orb';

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
