// A chart of a binding's records: bars (the default), a line, an area, a donut, a sparkline or horizontal bars.
import { useLayoutEffect, useRef, useState } from 'react';
import { tokens } from '../../lib/kit';
import { compactNumber, NOTHING, withSeparators } from '../../lib/schema-widget/aggregate';
import {
  AREA_MARGINS,
  areaPath,
  areaRange,
  barRatios,
  chartPoints,
  DONUT,
  donutArcs,
  LINE_MARGINS,
  lineRange,
  MAX_BARS,
  MAX_HBARS,
  MAX_LABELLED_POINTS,
  plotPoints,
  polyline,
  SPARKLINE,
  sparklinePoints,
  type ChartPoint,
} from '../../lib/schema-widget/chart-geometry';
import { useDataBinding } from '../../lib/schema-widget/data-binding';
import { blockPalette } from '../../lib/schema-widget/schema';
import { EmptyLines, FailureLine, textOf, useSchemaPieces, type BlockProps } from './block-kit';

export function ChartBlock({ block, palette }: BlockProps) {
  const { clock, random } = useSchemaPieces();
  const { records, loading, error } = useDataBinding(block.dataBinding, clock);
  // Drawn once per mount, so the placeholder does not flicker on each render.
  const [placeholderHeights] = useState(() => Array.from({ length: 6 }, () => 20 + random() * 80));
  if (loading) {
    return (
      <div data-block="chart" data-placeholder className="flex h-24 items-end gap-1.5" aria-hidden>
        {placeholderHeights.map((height, i) => (
          <div
            key={i}
            className="flex-1 animate-pulse rounded-sm"
            style={{ height: `${height}%`, background: tokens.surface }}
          />
        ))}
      </div>
    );
  }
  if (error) return <FailureLine>Chart error</FailureLine>;
  if (records.length === 0) return <EmptyLines title="No data yet" line="Ask Olvy to connect a data source" />;
  const points = chartPoints(records, textOf(block.labelField) ?? 'name', textOf(block.valueField) ?? 'value');
  const accent = blockPalette(block, palette).accent;
  const kind = String(block.chartType);
  return (
    <div data-block="chart" data-chart={kind}>
      {kind === 'line' ? (
        <LineChart points={points} accent={accent} />
      ) : kind === 'area' ? (
        <AreaChart points={points} accent={accent} />
      ) : kind === 'donut' ? (
        <DonutChart points={points} accent={accent} />
      ) : kind === 'sparkline' ? (
        <Sparkline points={points} accent={accent} />
      ) : kind === 'hbar' ? (
        <HorizontalBars points={points.slice(0, MAX_HBARS)} accent={accent} />
      ) : (
        <Bars points={points.slice(0, MAX_BARS)} accent={accent} />
      )}
    </div>
  );
}

const tooltip = (point: ChartPoint) => `${point.label}: ${withSeparators(point.value)}`;

function PointLabels({ points }: { readonly points: readonly ChartPoint[] }) {
  if (points.length > MAX_LABELLED_POINTS) return null;
  return (
    <div className="mt-1 flex gap-1">
      {points.map((point, i) => (
        <span key={i} className="flex-1 truncate text-center text-[9px]" style={{ color: tokens.muted }}>
          {point.label}
        </span>
      ))}
    </div>
  );
}

function Bars({ points, accent }: { readonly points: readonly ChartPoint[]; readonly accent: string }) {
  const ratios = barRatios(points);
  return (
    <div>
      <div className="flex h-24 items-end gap-1">
        {points.map((point, i) => (
          <div
            key={i}
            data-bar
            title={tooltip(point)}
            className="flex-1 rounded-t-sm"
            style={{ height: `${(ratios[i] ?? 0) * 100}%`, background: accent }}
          />
        ))}
      </div>
      <PointLabels points={points} />
    </div>
  );
}

function HorizontalBars({ points, accent }: { readonly points: readonly ChartPoint[]; readonly accent: string }) {
  const ratios = barRatios(points);
  return (
    <div className="flex flex-col gap-1">
      {points.map((point, i) => (
        <div key={i} data-hbar className="flex items-center gap-2 text-[10px]" title={tooltip(point)}>
          <span className="w-16 truncate" style={{ color: tokens.body }}>
            {point.label}
          </span>
          <div className="h-2 flex-1 rounded-sm" style={{ background: tokens.surface }}>
            <div className="h-full rounded-sm" style={{ width: `${(ratios[i] ?? 0) * 100}%`, background: accent }} />
          </div>
          <span className="w-10 text-right tabular-nums" style={{ color: tokens.secondary }}>
            {compactNumber(point.value)}
          </span>
        </div>
      ))}
    </div>
  );
}

const FALLBACK_BOX = { width: 300, height: 120 };

/** The drawing's box as laid out, followed as it changes. */
function useMeasuredBox() {
  const ref = useRef<HTMLDivElement>(null);
  const [box, setBox] = useState(FALLBACK_BOX);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const measure = () => {
      const { width, height } = element.getBoundingClientRect();
      if (width > 0 && height > 0) setBox({ width, height });
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return { ref, box };
}

function LineChart({ points, accent }: { readonly points: readonly ChartPoint[]; readonly accent: string }) {
  const { ref, box } = useMeasuredBox();
  const [low, high] = lineRange(points);
  const plot = plotPoints(points, box, LINE_MARGINS, low, high);
  return (
    <div>
      <div ref={ref} className="h-[120px] w-full">
        <svg width={box.width} height={box.height} data-line-chart>
          {plot.grid.map((y, i) => (
            <line
              key={i}
              x1={LINE_MARGINS.left}
              x2={box.width - LINE_MARGINS.right}
              y1={y}
              y2={y}
              stroke={tokens.border}
            />
          ))}
          <text x={LINE_MARGINS.left - 4} y={LINE_MARGINS.top + 3} textAnchor="end" fontSize={9} fill={tokens.muted}>
            {compactNumber(high)}
          </text>
          <text x={LINE_MARGINS.left - 4} y={plot.baseline + 3} textAnchor="end" fontSize={9} fill={tokens.muted}>
            {compactNumber(low)}
          </text>
          <polyline points={polyline(plot.xs, plot.ys)} fill="none" stroke={accent} strokeWidth={1.5} />
          {points.map((point, i) => (
            <g key={i} data-point>
              <title>{tooltip(point)}</title>
              <circle cx={plot.xs[i]} cy={plot.ys[i]} r={4} fill={accent} opacity={0.25} />
              <circle cx={plot.xs[i]} cy={plot.ys[i]} r={2} fill={accent} />
            </g>
          ))}
        </svg>
      </div>
      <PointLabels points={points} />
    </div>
  );
}

function AreaChart({ points, accent }: { readonly points: readonly ChartPoint[]; readonly accent: string }) {
  const { ref, box } = useMeasuredBox();
  const [low, high] = areaRange(points);
  const plot = plotPoints(points, box, AREA_MARGINS, low, high);
  const gradient = `area-${accent.replace(/[^0-9a-zA-Z]/g, '')}`;
  return (
    <div>
      <div ref={ref} className="h-[120px] w-full">
        <svg width={box.width} height={box.height} data-area-chart>
          <defs>
            <linearGradient id={gradient} x1="0" y1="0" x2="0" y2="1">
              <stop offset="0%" stopColor={accent} stopOpacity={0.3} />
              <stop offset="100%" stopColor={accent} stopOpacity={0.02} />
            </linearGradient>
          </defs>
          <path d={areaPath(plot)} fill={`url(#${gradient})`} />
          <polyline points={polyline(plot.xs, plot.ys)} fill="none" stroke={accent} strokeWidth={1.5} />
        </svg>
      </div>
      <PointLabels points={points} />
    </div>
  );
}

function DonutChart({ points, accent }: { readonly points: readonly ChartPoint[]; readonly accent: string }) {
  const colours = [accent, tokens.pink, tokens.gold, tokens.green, tokens.amber, 'rgba(255,255,255,0.2)'];
  const arcs = donutArcs(points);
  const total = points.reduce((sum, point) => sum + point.value, 0);
  const centre = DONUT.size / 2;
  return (
    <div className="flex items-center gap-3">
      <svg width={DONUT.size} height={DONUT.size} data-donut>
        {arcs.map((arc) => (
          <path key={arc.index} data-arc d={arc.path} fill="none" stroke={colours[arc.index]} strokeWidth={10} />
        ))}
        <text x={centre} y={centre + 4} textAnchor="middle" fontSize={12} fontWeight={600} fill={tokens.heading}>
          {compactNumber(total)}
        </text>
      </svg>
      <ul className="flex flex-col gap-0.5 text-[10px]">
        {points.slice(0, colours.length).map((point, i) => (
          <li key={i} className="flex items-center gap-1.5">
            <span className="h-2 w-2 rounded-full" style={{ background: colours[i] }} />
            <span style={{ color: tokens.body }}>{point.label}</span>
            <span className="tabular-nums" style={{ color: tokens.secondary }}>
              {withSeparators(point.value)}
            </span>
          </li>
        ))}
      </ul>
    </div>
  );
}

function Sparkline({ points, accent }: { readonly points: readonly ChartPoint[]; readonly accent: string }) {
  const last = points.at(-1);
  return (
    <div className="flex items-center gap-2">
      <svg width={SPARKLINE.width} height={SPARKLINE.height} data-sparkline>
        <polyline points={sparklinePoints(points)} fill="none" stroke={accent} strokeWidth={1.5} />
      </svg>
      <span className="text-[12px] font-semibold tabular-nums" style={{ color: accent }}>
        {last ? withSeparators(last.value) : NOTHING}
      </span>
    </div>
  );
}
