// One topic as a chip: a ring in its dominant category's colour, the cleaned
// label and its count; pressing it filters the globe to the topic.
import { hudFocusRing, hudNumeric, hudPanel, hudPanelActive, palette, withAlpha } from '../../../lib/kit';
import { memoryCategories, type InventoryCluster } from '../../../lib/memory/model';
import { cleanClusterLabel } from '../lib/hud-model';
import { ShapeGlyph } from './shape-glyph';

export const clusterColour = (cluster: InventoryCluster) =>
  memoryCategories.find((c) => c.id === cluster.dominant)?.color ?? palette.brainViolet;

export function TopicChip({
  cluster,
  active,
  ringed = false,
  onToggle,
}: {
  readonly cluster: InventoryCluster;
  readonly active: boolean;
  /** Pressed chips in the topics dialog carry a ring of their colour. */
  readonly ringed?: boolean;
  readonly onToggle: (id: string) => void;
}) {
  const colour = clusterColour(cluster);
  return (
    <button
      type="button"
      aria-pressed={active}
      className={`flex min-w-0 items-center gap-1.5 rounded-full px-2.5 py-1 text-[12px] ${hudFocusRing}`}
      style={{
        ...(active ? hudPanelActive : hudPanel),
        color: active ? palette.heading : palette.body,
        ...(ringed && active ? { boxShadow: `0 0 0 1.5px ${withAlpha(colour, 0.8)}` } : {}),
      }}
      onClick={() => onToggle(cluster.id)}
    >
      <ShapeGlyph shape="ring" lit={active} color={colour} />
      <span className="truncate">{cleanClusterLabel(cluster.label)}</span>
      <span style={hudNumeric(11, active ? palette.ember : palette.muted)}>{cluster.count}</span>
    </button>
  );
}
