// "Filters": what's stored, when, and what about. Collapsed, one line sums up
// the filters that are on.
import { ChevronRight, SlidersHorizontal } from 'lucide-react';
import {
  hudFocusRing,
  hudLabel,
  hudNumeric,
  hudPanel,
  hudPanelActive,
  palette,
  springControl,
  useSpringValues,
} from '../../../lib/kit';
import {
  memoryCategories,
  type CategoryId,
  type InventoryCluster,
  type TimeRange,
  type Timeline,
} from '../../../lib/memory/model';
import { activeFilterCount, categoryShape, FILTERS_CLEAR_LABEL, FILTERS_TITLE, filterSummary } from '../lib/hud-model';
import { HudTimeline } from './hud-timeline';
import { ShapeGlyph } from './shape-glyph';
import { TopicChip } from './topic-chip';

export const ABOUT_SHOWN = 6;

export interface HudFiltersProps {
  readonly open: boolean;
  readonly onToggleOpen: () => void;
  readonly activeChips: readonly string[];
  readonly activeClusters: readonly string[];
  readonly timeRange: TimeRange;
  readonly typeCounts: Readonly<Record<CategoryId, number>>;
  readonly clusters: readonly InventoryCluster[];
  readonly timeline: Timeline | null;
  readonly now: () => number;
  readonly reducedMotion: boolean;
  readonly onToggleChip: (id: string) => void;
  readonly onToggleCluster: (id: string) => void;
  readonly onTimeRange: (range: TimeRange) => void;
  readonly onClear: () => void;
  readonly onOpenLibrary: () => void;
}

export function HudFilters(props: HudFiltersProps) {
  const { open, activeChips, activeClusters, timeRange, clusters } = props;
  const filters = { activeChips, activeClusters, timeRange };
  const count = activeFilterCount(filters);
  const turn = useSpringValues({ deg: open ? 90 : 0 }, springControl, { reduced: props.reducedMotion });
  return (
    <section
      aria-label={FILTERS_TITLE}
      className="pointer-events-auto flex flex-col gap-2.5 rounded-2xl p-3"
      style={hudPanel}
    >
      <div className="flex items-center gap-2">
        <button
          type="button"
          aria-expanded={open}
          className={`flex min-w-0 flex-1 items-center gap-1.5 rounded-md text-left ${hudFocusRing}`}
          style={{ color: palette.heading }}
          onClick={props.onToggleOpen}
        >
          <ChevronRight
            size={13}
            aria-hidden="true"
            style={{ transform: `rotate(${turn.deg}deg)`, color: palette.muted }}
          />
          <SlidersHorizontal
            size={13}
            aria-hidden="true"
            style={{ color: count > 0 ? palette.ember : palette.muted }}
          />
          <span className="text-[13px] font-semibold">{FILTERS_TITLE}</span>
          {count > 0 && (
            <span key={count} className="brain-tick" style={hudNumeric(12, palette.ember)}>
              {count}
            </span>
          )}
        </button>
        {count > 0 && (
          <button
            type="button"
            className={`rounded-md px-1.5 py-0.5 text-[12px] hover:bg-white/10 ${hudFocusRing}`}
            style={{ color: palette.secondary }}
            onClick={props.onClear}
          >
            {FILTERS_CLEAR_LABEL}
          </button>
        )}
      </div>
      {!open && (
        <p className="truncate text-[12px]" style={{ color: count > 0 ? palette.body : palette.muted }}>
          {filterSummary(filters, clusters)}
        </p>
      )}
      {open && <FilterGroups {...props} />}
    </section>
  );
}

function FilterGroups(props: HudFiltersProps) {
  const { activeChips, activeClusters, typeCounts, clusters } = props;
  const stored = memoryCategories.filter((c) => typeCounts[c.id] > 0);
  const topics = clusters.filter((c) => c.count > 0);
  return (
    <>
      {stored.length > 0 && (
        <div className="flex flex-col gap-1.5">
          <h4 style={hudLabel}>What's stored</h4>
          <div role="group" aria-label="Show only" className="flex flex-wrap gap-1">
            {stored.map((category) => {
              const active = activeChips.includes(category.id);
              return (
                <button
                  key={category.id}
                  type="button"
                  aria-pressed={active}
                  className={`flex items-center gap-1.5 rounded-full px-2.5 py-1 text-[12px] ${hudFocusRing}`}
                  style={{ ...(active ? hudPanelActive : hudPanel), color: active ? palette.heading : palette.body }}
                  onClick={() => props.onToggleChip(category.id)}
                >
                  <ShapeGlyph shape={categoryShape(category.id)} lit={active} color={category.color} />
                  {category.label}
                  <span style={hudNumeric(11, active ? palette.ember : palette.muted)}>{typeCounts[category.id]}</span>
                </button>
              );
            })}
          </div>
        </div>
      )}
      <div className="flex flex-col gap-1.5">
        <h4 style={hudLabel}>When</h4>
        <HudTimeline
          timeline={props.timeline}
          range={props.timeRange}
          onRange={props.onTimeRange}
          now={props.now}
          reducedMotion={props.reducedMotion}
        />
      </div>
      {topics.length > 0 && (
        <div className="flex flex-col gap-1.5">
          <h4 style={hudLabel}>About</h4>
          <div className="flex flex-wrap gap-1">
            {topics.slice(0, ABOUT_SHOWN).map((cluster) => (
              <TopicChip
                key={cluster.id}
                cluster={cluster}
                active={activeClusters.includes(cluster.id)}
                onToggle={props.onToggleCluster}
              />
            ))}
            {topics.length > ABOUT_SHOWN && (
              <button
                type="button"
                className={`rounded-full px-2.5 py-1 text-[12px] ${hudFocusRing}`}
                style={{ ...hudPanel, color: palette.secondary }}
                onClick={props.onOpenLibrary}
              >
                See all {topics.length} topics
              </button>
            )}
          </div>
        </div>
      )}
    </>
  );
}
