// The library, with an open knowledge entry ("knowledge:<id>") in place of its lists.
import { KnowledgeEntryView } from '../../features/knowledge/components/knowledge-entry-view';
import { LibraryView } from '../../features/library/components/library-view';
import type { ShellViewProps } from '../../features/shell/components/app-shell';

export default function KnowledgeView({ navigate, entryId }: ShellViewProps) {
  return (
    <LibraryView
      entryId={entryId ?? null}
      onOpenEntry={(id) => navigate(`knowledge:${id}`)}
      onCloseEntry={() => navigate('knowledge')}
      EntryView={KnowledgeEntryView}
    />
  );
}
