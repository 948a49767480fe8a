// A connected service's figures, or what it takes to see them.
import { useState } from 'react';
import { Card } from '../ui/card';
import { tokens } from '../../lib/kit';
import { withSeparators } from '../../lib/schema-widget/aggregate';
import { useIntegrationConnected } from '../../lib/widgets/content-feeds';
import type { WidgetViewProps } from './registry';
import { configText, EmptyLine, fill, FailureLine, LoadingRows } from './widget-kit';

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

export function IntegrationDataWidget({ config }: WidgetViewProps) {
  const provider = configText(config, 'provider');
  const [attempt, setAttempt] = useState(0);
  const check = useIntegrationConnected(provider, attempt);
  const data = isRecord(config.data) ? Object.entries(config.data) : [];
  const title = configText(config, 'label', provider || 'Integration');
  const body = () => {
    if (data.length > 0) {
      return (
        <dl className="flex flex-col gap-1 px-4 pb-3 text-[11px]">
          {data.map(([key, value]) => (
            <div key={key} className="flex justify-between gap-2">
              <dt style={{ color: tokens.secondary }}>{key}</dt>
              <dd className="font-mono" style={{ color: tokens.heading }}>
                {typeof value === 'number' ? withSeparators(value) : String(value)}
              </dd>
            </div>
          ))}
        </dl>
      );
    }
    if (check.isPending) return <LoadingRows />;
    if (check.isError) {
      return <FailureLine text="Couldn't check this integration." onRetry={() => setAttempt((n) => n + 1)} />;
    }
    if (!check.data) {
      return <EmptyLine>{provider !== '' ? `Connect ${provider} to see data` : 'Select an integration'}</EmptyLine>;
    }
    return (
      <div className="flex flex-col items-center gap-1 px-4 py-5 text-center text-[11px]">
        <span style={{ color: tokens.green }}>Connected</span>
        <span style={{ color: tokens.muted }}>{`Ask Olvy to pull data from ${provider}`}</span>
      </div>
    );
  };
  return (
    <Card title={title} accent={tokens.warm} style={fill}>
      {body()}
    </Card>
  );
}
