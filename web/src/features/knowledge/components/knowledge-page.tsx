// The knowledge sidebar beside the open document: the "knowledge" view until
// the library takes its place.
import { FileText } from 'lucide-react';
import { palette } from '../../../lib/kit';
import { KnowledgeEntryView } from './knowledge-entry-view';
import { KnowledgeSidebar } from './knowledge-sidebar';

export interface KnowledgePageProps {
  readonly entryId: string | null;
  readonly onOpen: (id: string) => void;
  readonly onClose: () => void;
}

export function KnowledgePage({ entryId, onOpen, onClose }: KnowledgePageProps) {
  return (
    <div className="flex h-full min-h-0">
      <KnowledgeSidebar onSelect={onOpen} />
      <div className="min-w-0 flex-1 overflow-y-auto">
        {entryId ? (
          <KnowledgeEntryView key={entryId} entryId={entryId} onClose={onClose} />
        ) : (
          <div
            className="flex h-full flex-col items-center justify-center gap-2 text-[12px]"
            style={{ color: palette.muted }}
          >
            <FileText size={22} aria-hidden />
            Pick a document, or make a new one.
          </div>
        )}
      </div>
    </div>
  );
}
