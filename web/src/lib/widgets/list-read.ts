// The list a chart, table or feed card shows: as configured, or read from its
// web address on a timer. A failure keeps the list shown and sets a flag the
// next good read clears.
import { useState } from 'react';
import type { Clock } from '../clock';
import { listFromAnswer } from './data-rules';
import { readWebhook, refreshMs, usePolledRead } from './webhook-read';

type Config = Readonly<Record<string, unknown>>;

const text = (value: unknown) => (typeof value === 'string' ? value : '');

export interface ListReadOptions {
  /** The config key holding the configured list. */
  readonly listKey: string;
  readonly defaultSeconds: number;
  /** Whether the card reads only with `data_source` "webhook" (else a URL alone is enough). */
  readonly needsSource: boolean;
}

export function useListRead(config: Config, clock: Clock, { listKey, defaultSeconds, needsSource }: ListReadOptions) {
  const configured = Array.isArray(config[listKey]) ? (config[listKey] as unknown[]) : [];
  const [read, setRead] = useState<unknown[] | null>(null);
  const [failed, setFailed] = useState(false);
  const url = text(config.webhook_url);
  const reads = url !== '' && (!needsSource || config.data_source === 'webhook');
  const path = text(config.json_path);
  const { reading, retry } = usePolledRead({
    read: reads ? () => readWebhook(url) : null,
    everyMs: refreshMs(config.refresh_seconds, defaultSeconds),
    clock,
    restartKey: `${url}\u0000${String(config.refresh_seconds ?? '')}\u0000${String(config.data_source ?? '')}`,
    onAnswer: (answer) => {
      setFailed(false);
      const list = listFromAnswer(answer, path);
      if (list) setRead(list);
    },
    onFailure: () => setFailed(true),
  });
  return { list: reads ? (read ?? configured) : configured, reads, reading, failed: reads && failed, retry, url };
}
