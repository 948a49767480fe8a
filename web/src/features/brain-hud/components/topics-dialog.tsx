// "What her memory is about": every topic, paged, over the window but clear of
// the right-hand panel. A click outside the dialog or Escape closes it.
import { useEffect, useState } from 'react';
import { X } from 'lucide-react';
import { enterFrom, enterTo, fonts, palette, springPanel, useSpringValues, withAlpha } from '../../../lib/kit';
import type { InventoryCluster } from '../../../lib/memory/model';
import { TopicChip } from './topic-chip';

export const TOPICS_PAGE = 24;

const pose = (from: typeof enterFrom) => ({ opacity: from.opacity ?? 1, scale: from.scale ?? 1, y: from.y ?? 0 });

export interface TopicsDialogProps {
  readonly clusters: readonly InventoryCluster[];
  readonly activeClusters: readonly string[];
  readonly onToggle: (id: string) => void;
  readonly onClose: () => void;
  readonly rightFull: number;
  readonly reducedMotion: boolean;
}

export function TopicsDialog({
  clusters,
  activeClusters,
  onToggle,
  onClose,
  rightFull,
  reducedMotion,
}: TopicsDialogProps) {
  const shown = useSpringValues(pose(enterTo), springPanel, { from: pose(enterFrom), reduced: reducedMotion });
  const [page, setPage] = useState(0);
  const topics = clusters.filter((c) => c.count > 0);
  const pages = Math.max(1, Math.ceil(topics.length / TOPICS_PAGE));
  // A list that shrinks under the open page shows its last page instead.
  const current = Math.min(page, pages - 1);
  const first = current * TOPICS_PAGE;
  const onPage = topics.slice(first, first + TOPICS_PAGE);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);
  const pager =
    'rounded-md px-2 py-0.5 text-[12px] transition-colors hover:bg-white/10 disabled:opacity-35 disabled:hover:bg-transparent';
  return (
    <div
      className="pointer-events-auto fixed top-0 bottom-0 left-0 z-40 flex items-center justify-center"
      style={{ right: rightFull }}
      onPointerDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label="What her memory is about"
        className="flex max-h-[80vh] flex-col gap-3 overflow-hidden rounded-2xl p-5"
        style={{
          width: 'min(760px, 100% - 80px)',
          opacity: shown.opacity,
          transform: `translateY(${shown.y}px) scale(${shown.scale})`,
          background: 'linear-gradient(180deg, rgba(14,16,24,0.92), rgba(8,9,14,0.94))',
          border: `1px solid ${withAlpha(palette.heading, 0.1)}`,
          boxShadow: '0 20px 60px rgba(0,0,0,0.55)',
          backdropFilter: 'blur(18px)',
        }}
      >
        <header className="flex items-start gap-3">
          <div className="flex min-w-0 flex-1 flex-col gap-0.5">
            <span
              className="text-[10px] font-semibold tracking-[0.14em] uppercase"
              style={{ color: palette.brainViolet }}
            >
              About
            </span>
            <h2 className="text-[17px] font-semibold" style={{ color: palette.heading, fontFamily: fonts.sans }}>
              What her memory is about
            </h2>
            <p className="text-[12px]" style={{ color: palette.muted }}>
              {topics.length} topics · press one to filter the globe
            </p>
          </div>
          <button
            type="button"
            aria-label="Close"
            className="rounded-md p-1 transition-colors hover:bg-white/10"
            style={{ color: palette.secondary }}
            onClick={onClose}
          >
            <X size={16} aria-hidden="true" />
          </button>
        </header>
        <div className="grid min-h-0 grid-cols-2 gap-1.5 overflow-y-auto">
          {onPage.map((cluster) => (
            <TopicChip
              key={cluster.id}
              cluster={cluster}
              active={activeClusters.includes(cluster.id)}
              ringed
              onToggle={onToggle}
            />
          ))}
        </div>
        {pages > 1 && (
          <footer className="flex items-center justify-end gap-2 text-[12px]" style={{ color: palette.secondary }}>
            <span style={{ fontFamily: fonts.mono }}>
              {first + 1}–{first + onPage.length} of {topics.length}
            </span>
            <button type="button" className={pager} disabled={current === 0} onClick={() => setPage(current - 1)}>
              Previous
            </button>
            <button
              type="button"
              className={pager}
              disabled={current === pages - 1}
              onClick={() => setPage(current + 1)}
            >
              Next
            </button>
          </footer>
        )}
      </div>
    </div>
  );
}
