// What the memory panel computes from the filters: how many are on, the line
// that sums them up while collapsed, the cleaned topic labels, the timeline's
// bar heights and the dates under it, and the glyph each category is drawn with.
import { isAllTime } from '../../../lib/memory/filters';
import { memoryCategories, timeRangePresets, type TimeRange } from '../../../lib/memory/model';

export const SEARCH_PLACEHOLDER = 'Search memory';
export const FILTERS_TITLE = 'Filters';
export const FILTERS_CLEAR_LABEL = 'Clear';
export const FILTERS_EVERYTHING_COPY = 'Everything';

export interface HudFilters {
  readonly activeChips: readonly string[];
  readonly activeClusters: readonly string[];
  readonly timeRange: TimeRange;
}

export function activeFilterCount(filters: HudFilters): number {
  return filters.activeChips.length + filters.activeClusters.length + (isAllTime(filters.timeRange) ? 0 : 1);
}

const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

export function cleanClusterLabel(label: string): string {
  return label
    .replaceAll('**', '')
    .replace(/^\s*context summary:\s*/i, '')
    .trim();
}

export function filterSummary(
  filters: HudFilters,
  clusters: readonly { readonly id: string; readonly label: string }[],
): string {
  const parts = filters.activeChips.map(capitalised);
  if (!isAllTime(filters.timeRange)) {
    const preset = timeRangePresets.find((p) => p.id === filters.timeRange.preset && p.id !== 'all');
    parts.push(preset?.label ?? 'A range');
  }
  const labels = new Map(clusters.map((c) => [c.id, c.label]));
  for (const id of filters.activeClusters) {
    const label = labels.get(id);
    if (label !== undefined) parts.push(cleanClusterLabel(label));
  }
  return parts.length === 0 ? FILTERS_EVERYTHING_COPY : parts.join(' · ');
}

export const TIMELINE_HEIGHT = 30;

/** A bucket's bar height in px: a flat 2 px when empty, else in proportion with a 3 px floor. */
export function barHeight(count: number, max: number): number {
  if (count <= 0 || max <= 0) return 2;
  return Math.max(3, Math.round((count / max) * TIMELINE_HEIGHT));
}

const TWO_DAYS_MS = 2 * 86_400_000;
const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
const two = (n: number) => String(n).padStart(2, '0');

/** A timeline date: month and day, with the 24-hour time when the timeline spans under two days. */
export function formatStamp(ms: number, timelineSpan: number): string {
  const d = new Date(ms);
  const day = `${MONTHS[d.getMonth()]} ${d.getDate()}`;
  return timelineSpan < TWO_DAYS_MS ? `${day}, ${two(d.getHours())}:${two(d.getMinutes())}` : day;
}

export type GlyphShape = 'point' | 'ring' | 'hex' | 'diamond' | 'dash';

const SHAPES_BY_TYPE: Readonly<Record<string, GlyphShape>> = {
  memory: 'point',
  person: 'ring',
  topic: 'hex',
  event: 'diamond',
  epoch: 'dash',
  knowledge: 'point',
};

/** A category's shape, from the first of its node types. */
export function categoryShape(categoryId: string): GlyphShape {
  const first = memoryCategories.find((c) => c.id === categoryId)?.types[0];
  return (first !== undefined && SHAPES_BY_TYPE[first]) || 'point';
}

export const GLYPH_LIT = '#ff6d00';
export const GLYPH_UNLIT = '#ff8a12';
export const HEX_PATH = 'M7 2.2 11.2 4.6 11.2 9.4 7 11.8 2.8 9.4 2.8 4.6Z';
export const DIAMOND_PATH = 'M7 2 12 7 7 12 2 7Z';
