// One figure with its trend since the previous read.
import { useState } from 'react';
import { Minus, TrendingDown, TrendingUp } from 'lucide-react';
import { Card } from '../ui/card';
import { tokens } from '../../lib/kit';
import { withSeparators } from '../../lib/schema-widget/aggregate';
import { nextStat, statFromAnswer, statValueOf, trendOf, type StatState } from '../../lib/widgets/data-rules';
import { readWebhook, refreshMs, usePolledRead } from '../../lib/widgets/webhook-read';
import type { WidgetViewProps } from './registry';
import { configText, fill } from './widget-kit';
import { useWidgetClock } from './widget-pieces';

const TRENDS = {
  up: { Icon: TrendingUp, colour: tokens.green },
  down: { Icon: TrendingDown, colour: tokens.red },
  flat: { Icon: Minus, colour: tokens.muted },
} as const;

/** What a stat card reads each round, or null when it reads nothing. */
function statRead(config: WidgetViewProps['config']) {
  const source = configText(config, 'data_source');
  const url = configText(config, 'webhook_url');
  if (source === 'webhook' && url !== '') {
    const path = configText(config, 'json_path');
    return async () => statFromAnswer(await readWebhook(url), path);
  }
  if (source === 'integration' && configText(config, 'integration_id') !== '') {
    return async () => statValueOf(config.value);
  }
  return null;
}

export function StatCounterWidget({ config }: WidgetViewProps) {
  const clock = useWidgetClock();
  const [stat, setStat] = useState<StatState>(() => ({ value: statValueOf(config.value) ?? '–', previous: null }));
  const restartKey = ['data_source', 'webhook_url', 'integration_id', 'refresh_seconds']
    .map((key) => String(config[key] ?? ''))
    .join('\u0000');
  const { reading } = usePolledRead({
    read: statRead(config),
    everyMs: refreshMs(config.refresh_seconds, 60),
    clock,
    restartKey,
    onAnswer: (read) => setStat((shown) => nextStat(shown.value, read)),
  });
  const accent = configText(config, 'accent', tokens.warm);
  const unit = configText(config, 'unit');
  const subtitle = configText(config, 'subtitle');
  const trend = trendOf(stat);
  return (
    <Card title={configText(config, 'label', 'Stat')} accent={accent} style={fill}>
      <div className="flex flex-col gap-1 px-4 pb-4">
        {reading ? (
          <div
            data-placeholder
            aria-hidden
            className="h-8 w-24 animate-pulse rounded"
            style={{ background: tokens.surface }}
          />
        ) : (
          <p className="flex items-baseline gap-1.5">
            <span data-stat-value className="font-mono text-[28px] leading-none" style={{ color: tokens.heading }}>
              {typeof stat.value === 'number' ? withSeparators(stat.value) : stat.value}
            </span>
            {unit !== '' && (
              <span className="text-[12px]" style={{ color: tokens.secondary }}>
                {unit}
              </span>
            )}
          </p>
        )}
        {trend && <TrendLine trend={trend.trend} difference={trend.difference} />}
        {subtitle !== '' && (
          <p className="text-[11px]" style={{ color: tokens.muted }}>
            {subtitle}
          </p>
        )}
      </div>
    </Card>
  );
}

function TrendLine({ trend, difference }: { readonly trend: keyof typeof TRENDS; readonly difference: number }) {
  const { Icon, colour } = TRENDS[trend];
  return (
    <p data-trend={trend} className="flex items-center gap-1 text-[11px]" style={{ color: colour }}>
      <Icon size={12} aria-hidden />
      <span>{difference > 0 ? `+${withSeparators(difference)}` : withSeparators(difference)}</span>
    </p>
  );
}
