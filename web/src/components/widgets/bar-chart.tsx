// Vertical bars of a configured or read list; the last one highlighted.
import { Card } from '../ui/card';
import { tokens } from '../../lib/kit';
import { withSeparators } from '../../lib/schema-widget/aggregate';
import { barHeights, barsOf } from '../../lib/widgets/data-rules';
import { useListRead } from '../../lib/widgets/list-read';
import type { WidgetViewProps } from './registry';
import { configText, EmptyLine, fill, FailureLine, LoadingRows } from './widget-kit';
import { useWidgetClock } from './widget-pieces';

export function BarChartWidget({ config }: WidgetViewProps) {
  const { list, reading, failed, retry } = useListRead(config, useWidgetClock(), {
    listKey: 'data',
    defaultSeconds: 60,
    needsSource: true,
  });
  const accent = configText(config, 'accent', tokens.warm);
  const bars = barsOf(list).slice(0, 12);
  const heights = barHeights(bars);
  const lastIndex = list.length - 1;
  return (
    <Card title={configText(config, 'label', 'Chart')} accent={accent} style={fill}>
      {bars.length === 0 ? (
        reading ? (
          <LoadingRows />
        ) : failed ? (
          <FailureLine text="Couldn't load this chart's data." onRetry={retry} />
        ) : (
          <EmptyLine>No data — configure a data source</EmptyLine>
        )
      ) : (
        <div className="flex h-full min-h-[120px] items-end gap-1.5 px-4 pb-3">
          {bars.map((bar, i) => (
            <div
              key={i}
              data-bar={bar.label}
              className="flex h-full min-w-0 flex-1 flex-col items-center justify-end gap-1"
            >
              <span className="font-mono text-[9px]" style={{ color: tokens.secondary }}>
                {withSeparators(bar.value)}
              </span>
              <div
                className="w-full rounded-t-sm"
                data-highlight={i === lastIndex || undefined}
                style={{ height: `${heights[i]}%`, background: i === lastIndex ? accent : `${accent}55` }}
              />
              <span className="w-full truncate text-center text-[9px]" style={{ color: tokens.muted }}>
                {bar.label}
              </span>
            </div>
          ))}
        </div>
      )}
    </Card>
  );
}
