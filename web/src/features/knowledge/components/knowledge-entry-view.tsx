// One knowledge document: its title, tags, meta line, Markdown preview or
// source editor, and the entries it links to.
import { useState } from 'react';
import { Download, Loader2, Pencil, Plus, X } from 'lucide-react';
import { MarkdownContent } from '../../../components/markdown/markdown-content';
import type { Clock } from '../../../lib/clock';
import { palette } from '../../../lib/kit';
import { useLinkResolver } from '../../../lib/markdown/link-index';
import { useSwarmStore } from '../../../stores/swarm-store';
import { wordCount } from '../hooks/entry-rules';
import { useEntryView } from '../hooks/use-entry-view';
import { InlineRename } from './inline-rename';

export interface KnowledgeEntryViewProps {
  readonly entryId: string;
  readonly onClose: () => void;
  readonly clock?: Clock;
}

const localDate = (iso: string) => {
  const time = Date.parse(iso);
  return Number.isFinite(time) ? new Date(time).toLocaleDateString() : '';
};

function Linked({ names }: { names: readonly string[] }) {
  const resolve = useLinkResolver(true);
  const open = useSwarmStore((state) => state.openKnowledgeEntry);
  if (names.length === 0) return null;
  return (
    <section className="mt-6">
      <h3 className="mb-1.5 text-[10px] font-semibold uppercase tracking-wider" style={{ color: palette.muted }}>
        Linked
      </h3>
      <div className="flex flex-wrap gap-1.5">
        {names.map((name) => {
          const id = resolve(name);
          return (
            <button
              key={name}
              type="button"
              disabled={id === null}
              title={id === null ? 'No matching entry' : `Open ${name}`}
              onClick={() => id !== null && open(id)}
              className="rounded px-2 py-0.5 font-mono text-[11px] disabled:cursor-default"
              style={{
                background: 'rgba(255,255,255,0.06)',
                color: id === null ? palette.muted : palette.soft,
              }}
            >
              [[{name}]]
            </button>
          );
        })}
      </div>
    </section>
  );
}

export function KnowledgeEntryView({ entryId, onClose, clock }: KnowledgeEntryViewProps) {
  const view = useEntryView(entryId, clock);
  const [renaming, setRenaming] = useState(false);
  const [tagging, setTagging] = useState(false);
  const [tag, setTag] = useState('');
  const { entry } = view;

  if (view.loading) {
    return (
      <div className="flex h-full items-center justify-center" role="status" aria-label="Loading">
        <Loader2 size={18} className="animate-spin" style={{ color: palette.muted }} />
      </div>
    );
  }
  if (!entry) {
    return (
      <div className="flex h-full items-center justify-center text-[12px]" style={{ color: palette.muted }}>
        Entry not found
      </div>
    );
  }

  const words = entry.word_count ?? wordCount(entry.content);
  return (
    <article
      aria-label={entry.title || 'Untitled'}
      className="mx-auto flex h-full max-w-[780px] flex-col px-8 py-6"
      style={{ color: palette.body }}
    >
      <header className="mb-2 flex items-start gap-2">
        {renaming ? (
          <InlineRename
            initial={entry.title}
            label="Title"
            className="!text-[20px] font-semibold"
            onSave={(value) => {
              setRenaming(false);
              void view.rename(value);
            }}
            onCancel={() => setRenaming(false)}
          />
        ) : (
          <button
            type="button"
            title="Click to rename"
            onClick={() => setRenaming(true)}
            className="min-w-0 flex-1 truncate text-left text-[20px] font-semibold"
            style={{ color: palette.heading }}
          >
            {entry.title || 'Untitled'}
          </button>
        )}
        {view.saved && (
          <span className="self-center text-[11px]" style={{ color: palette.green }}>
            Saved
          </span>
        )}
        {!view.editing && (
          <button
            type="button"
            onClick={view.startEditing}
            className="flex items-center gap-1 rounded px-2 py-1 text-[11px] hover:bg-white/10"
          >
            <Pencil size={11} aria-hidden />
            Edit source
          </button>
        )}
        {view.desktop && (
          <button
            type="button"
            aria-label="Download as .md"
            title="Download as .md"
            onClick={view.download}
            className="rounded p-1 hover:bg-white/10"
          >
            <Download size={13} />
          </button>
        )}
        <button
          type="button"
          aria-label="Close document"
          title="Close document"
          onClick={onClose}
          className="rounded p-1 hover:bg-white/10"
        >
          <X size={14} />
        </button>
      </header>

      <div className="mb-2 flex flex-wrap items-center gap-1.5">
        {entry.tags.map((each) => (
          <span
            key={each}
            className="flex items-center gap-1 rounded-full px-2 py-0.5 text-[11px]"
            style={{ background: 'rgba(255,109,0,0.14)', color: palette.soft }}
          >
            {each}
            <button type="button" aria-label={`Remove tag ${each}`} onClick={() => view.removeTag(each)}>
              <X size={10} />
            </button>
          </span>
        ))}
        {tagging ? (
          <input
            autoFocus
            aria-label="tag"
            placeholder="tag"
            value={tag}
            onChange={(event) => setTag(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Enter') {
                view.addTag(tag);
                setTag('');
                setTagging(false);
              } else if (event.key === 'Escape') {
                setTag('');
                setTagging(false);
              }
            }}
            onBlur={() => {
              setTag('');
              setTagging(false);
            }}
            className="w-24 rounded px-1.5 py-0.5 text-[11px] outline-none"
            style={{ background: 'rgba(255,255,255,0.08)', color: palette.heading }}
          />
        ) : (
          <button
            type="button"
            onClick={() => setTagging(true)}
            className="flex items-center gap-0.5 text-[11px]"
            style={{ color: palette.muted }}
          >
            <Plus size={10} aria-hidden /> tag
          </button>
        )}
      </div>

      <p className="mb-4 flex flex-wrap gap-3 text-[11px]" style={{ color: palette.muted }}>
        <span>{words} words</span>
        {entry.version !== null && <span>v{entry.version}</span>}
        {entry.updated_at !== '' && <span>Updated {localDate(entry.updated_at)}</span>}
        {!view.editing && <span>Double-click to edit</span>}
      </p>

      <div className="min-h-0 flex-1">
        {view.editing ? (
          <textarea
            autoFocus
            aria-label="Source"
            value={view.draft}
            onChange={(event) => {
              view.setDraft(event.target.value);
              event.target.style.height = 'auto';
              event.target.style.height = `${event.target.scrollHeight}px`;
            }}
            onBlur={() => void view.save()}
            onKeyDown={(event) => {
              if ((event.metaKey || event.ctrlKey) && event.key.toLowerCase() === 's') {
                event.preventDefault();
                void view.save();
              } else if (event.key === 'Escape') {
                event.preventDefault();
                view.discard();
              }
            }}
            className="min-h-[240px] w-full resize-none rounded-md p-3 font-mono text-[12px] outline-none"
            style={{
              background: 'rgba(255,255,255,0.04)',
              color: palette.heading,
              border: `1px solid ${palette.border2}`,
            }}
          />
        ) : entry.content === '' ? (
          <button
            type="button"
            onClick={view.startEditing}
            className="text-[12px] italic"
            style={{ color: palette.muted }}
          >
            Empty — click to add content
          </button>
        ) : (
          <div onDoubleClick={view.startEditing}>
            <MarkdownContent content={entry.content} />
          </div>
        )}
      </div>

      <Linked names={entry.wikilinks} />
    </article>
  );
}
