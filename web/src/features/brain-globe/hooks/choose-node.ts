// A click on the globe or a label: a node selects it with its drawer open and
// frames it (again, when it was already the selection); nothing clears the
// selection there is.
import type { GraphNode } from '../../../lib/memory/model';
import { useBrainFocusStore } from '../../../stores/brain-focus-store';

export function chooseNode(node: GraphNode | null) {
  const store = useBrainFocusStore.getState();
  if (node === null) {
    if (store.selected !== null) store.selectNode(null);
    return;
  }
  const again = store.selected?.id === node.id;
  store.selectNode(node);
  if (again) store.requestFlyTo(node.id);
}
