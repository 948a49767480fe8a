// The ids of a list in the swarm store, compared by value: the items change
// every frame, the list of ids only when one comes or goes.
import { useShallow } from 'zustand/react/shallow';
import { useSwarmStore, type SwarmState } from '../../../stores/swarm-store';

export const useIds = (select: (state: SwarmState) => readonly { readonly id: string }[]): string[] =>
  useSwarmStore(useShallow((state) => select(state).map((item) => item.id)));
