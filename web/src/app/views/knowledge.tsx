// The documents: the knowledge sidebar beside the open entry ("knowledge:<id>").
import { KnowledgePage } from '../../features/knowledge/components/knowledge-page';
import type { ShellViewProps } from '../../features/shell/components/app-shell';

export default function KnowledgeView({ navigate, entryId }: ShellViewProps) {
  return (
    <KnowledgePage
      entryId={entryId ?? null}
      onOpen={(id) => navigate(`knowledge:${id}`)}
      onClose={() => navigate('knowledge')}
    />
  );
}
