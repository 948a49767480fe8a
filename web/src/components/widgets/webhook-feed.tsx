// The latest events of a web address, read on a timer.
import { Card } from '../ui/card';
import { tokens } from '../../lib/kit';
import { useListRead } from '../../lib/widgets/list-read';
import { rowsOf } from '../../lib/widgets/data-rules';
import type { WidgetViewProps } from './registry';
import { ago, configText, EmptyLine, fill, FailureLine, LoadingRows, StatusDot } from './widget-kit';
import { useWidgetClock } from './widget-pieces';

const DOT_COLOURS: Readonly<Record<string, string>> = {
  success: tokens.green,
  error: tokens.red,
  pending: tokens.amber,
};

export function WebhookFeedWidget({ config }: WidgetViewProps) {
  const clock = useWidgetClock();
  const { list, reading, failed, retry, url } = useListRead(config, clock, {
    listKey: 'events',
    defaultSeconds: 30,
    needsSource: false,
  });
  const events = rowsOf(list);
  const now = clock.now();
  const text = (value: unknown) => (typeof value === 'string' ? value : '');
  return (
    <Card title={configText(config, 'label', 'Webhook Feed')} accent={tokens.warm} style={fill}>
      {events.length === 0 ? (
        reading ? (
          <LoadingRows />
        ) : failed ? (
          <FailureLine text="Couldn't reach this feed." onRetry={retry} />
        ) : (
          <EmptyLine>{url !== '' ? 'Waiting for events...' : 'Configure a webhook URL'}</EmptyLine>
        )
      ) : (
        <ul className="flex flex-col gap-1.5 px-4 pb-3 text-[11px]">
          {events.slice(0, 8).map((event, i) => {
            const status = text(event.status);
            return (
              <li key={i} className="flex flex-col gap-0.5">
                <div className="flex items-center gap-2">
                  <StatusDot colour={Object.hasOwn(DOT_COLOURS, status) ? DOT_COLOURS[status] : tokens.muted} />
                  <span style={{ color: tokens.heading }}>{text(event.source)}</span>
                  <span className="ml-auto font-mono" style={{ color: tokens.muted }}>
                    {ago(event.timestamp, now)}
                  </span>
                </div>
                <p className="truncate font-mono text-[10px]" style={{ color: tokens.secondary }}>
                  {text(event.payload_preview)}
                </p>
              </li>
            );
          })}
        </ul>
      )}
    </Card>
  );
}
