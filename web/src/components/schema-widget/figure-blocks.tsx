// Blocks that show one figure of their binding: the stat, the progress bar and the gauge.
import { tokens } from '../../lib/kit';
import { aggregate, compactNumber, formatValue, NOTHING, withSeparators } from '../../lib/schema-widget/aggregate';
import { useDataBinding } from '../../lib/schema-widget/data-binding';
import {
  GAUGE,
  GAUGE_EMPTY_COLOUR,
  GAUGE_START,
  GAUGE_SWEEP,
  gaugeArc,
  gaugeLook,
} from '../../lib/schema-widget/gauge';
import { blockPalette, paletteOf, type Block } from '../../lib/schema-widget/schema';
import { BlockLabel, positiveNumber, textOf, useSchemaPieces, type BlockProps } from './block-kit';

const STAT_SIZES: Readonly<Record<string, number>> = { sm: 14, md: 18, lg: 28 };

function useFigure(block: Block) {
  const { clock } = useSchemaPieces();
  const bound = useDataBinding(block.dataBinding, clock);
  const binding = block.dataBinding;
  const value = aggregate(bound.records, binding?.field, binding?.aggregate);
  return { ...bound, value: bound.loading || bound.error ? null : value };
}

export function StatBlock({ block, palette }: BlockProps) {
  const { value, loading, error } = useFigure(block);
  const size = STAT_SIZES[String(block.size)] ?? STAT_SIZES.md;
  const label = textOf(block.label);
  return (
    <div data-block="stat">
      {label !== undefined && <BlockLabel>{label}</BlockLabel>}
      {loading ? (
        <div data-placeholder className="mt-1 h-5 w-16 animate-pulse rounded" style={{ background: tokens.surface }} />
      ) : (
        <p
          data-stat-value
          className="font-semibold tabular-nums"
          style={{ fontSize: size, color: error ? tokens.red : blockPalette(block, palette).accent }}
        >
          {error ? 'ERR' : formatValue(value, block.format)}
        </p>
      )}
    </div>
  );
}

export function ProgressBlock({ block, palette }: BlockProps) {
  const { value } = useFigure(block);
  const maxValue = positiveNumber(block.maxValue, 100);
  const accent = paletteOf(textOf(block.color) ?? textOf(palette) ?? 'brand').accent;
  const shown = value !== null && value !== 0;
  const fill = shown ? Math.min((value / maxValue) * 100, 100) : 0;
  return (
    <div data-block="progress">
      <div className="flex items-baseline justify-between gap-2">
        <BlockLabel>{textOf(block.label) ?? ''}</BlockLabel>
        <span className="text-[11px] tabular-nums" style={{ color: tokens.body }}>
          {shown ? `${withSeparators(value)} / ${withSeparators(maxValue)}` : NOTHING}
        </span>
      </div>
      <div className="mt-1 h-1.5 overflow-hidden rounded-full" style={{ background: tokens.surface }}>
        <div
          data-progress-fill
          className="h-full rounded-full"
          style={{ width: `${fill}%`, background: accent, animation: 'fill-grow 1.5s ease-out' }}
        />
      </div>
    </div>
  );
}

export function GaugeBlock({ block, palette }: BlockProps) {
  const { value } = useFigure(block);
  const maxValue = positiveNumber(block.maxValue, 100);
  const thresholds = typeof block.thresholds === 'object' && block.thresholds !== null ? block.thresholds : undefined;
  const look = gaugeLook(value, maxValue, blockPalette(block, palette).accent, thresholds);
  const shown = look.valueArc !== null;
  return (
    <div data-block="gauge" className="flex flex-col items-center">
      <svg width={GAUGE.width} height={GAUGE.height} viewBox={`0 0 ${GAUGE.width} ${GAUGE.height}`}>
        <path
          d={gaugeArc(GAUGE_START, GAUGE_START + GAUGE_SWEEP)}
          fill="none"
          stroke={GAUGE_EMPTY_COLOUR}
          strokeWidth={6}
          strokeLinecap="round"
        />
        {shown && (
          <path
            data-gauge-value
            d={look.valueArc}
            fill="none"
            stroke={look.colour}
            strokeWidth={6}
            strokeLinecap="round"
          />
        )}
        <text x={GAUGE.cx} y={GAUGE.cy + 2} textAnchor="middle" fontSize={14} fontWeight={600} fill={look.colour}>
          {shown ? compactNumber(value!) : NOTHING}
        </text>
        <text x={GAUGE.cx} y={GAUGE.cy + 16} textAnchor="middle" fontSize={9} fill={tokens.muted}>
          {`/ ${compactNumber(maxValue)}`}
        </text>
      </svg>
      {textOf(block.label) !== undefined && <BlockLabel>{textOf(block.label)}</BlockLabel>}
    </div>
  );
}
