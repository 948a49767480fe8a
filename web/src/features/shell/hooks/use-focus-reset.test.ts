import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { ManualClock } from '../../../test/fakes';
import { useSwarmStore } from '../../../stores/swarm-store';
import { FOCUS_RESET_WATCH_MS, useFocusReset } from './use-focus-reset';

const team = [
  { id: 'h1', name: 'Olvy', is_orchestrator: true },
  { id: 'h2', name: 'Juno' },
];

describe('the focus reset at sign-in', () => {
  it('puts the focus on the first occupant when the roster is there', () => {
    useSwarmStore.setState({ focusIndex: 2 });
    renderHook(() => useFocusReset('u1', new ManualClock()));
    expect(useSwarmStore.getState().focusIndex).toBe(0);
  });

  it.each([
    ['fills within the watch', FOCUS_RESET_WATCH_MS - 1, 0],
    ['fills after the watch', FOCUS_RESET_WATCH_MS, 3],
  ])('an empty roster that %s', (_name, wait, focus) => {
    const clock = new ManualClock();
    useSwarmStore.getState().setOrchestratorsFromHelpers(team);
    const roster = useSwarmStore.getState().orchestrators;
    useSwarmStore.setState({ orchestrators: [], focusIndex: 3 });
    renderHook(() => useFocusReset('u1', clock));
    act(() => clock.advance(wait));
    act(() => useSwarmStore.setState({ orchestrators: roster, focusIndex: 3 }));
    expect(useSwarmStore.getState().focusIndex).toBe(focus);
    // Only the first fill counts: a later move is the user's.
    act(() => useSwarmStore.setState({ orchestrators: [...roster], focusIndex: 1 }));
    expect(useSwarmStore.getState().focusIndex).toBe(1);
  });

  it('does nothing while nobody is signed in', () => {
    useSwarmStore.setState({ focusIndex: 2 });
    renderHook(() => useFocusReset(null, new ManualClock()));
    expect(useSwarmStore.getState().focusIndex).toBe(2);
  });
});
