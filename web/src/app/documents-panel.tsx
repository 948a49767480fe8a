// The documents sidebar over the page, while the world's camera is on the
// island; a picked document opens in the library.
import { KnowledgeSidebar } from '../features/knowledge/components/knowledge-sidebar';
import { useSwarmStore } from '../stores/swarm-store';

export default function DocumentsPanel() {
  const open = useSwarmStore((state) => state.openKnowledgeEntry);
  return <KnowledgeSidebar overlay onSelect={open} />;
}
