// A widget the assistant composed from data-bound blocks; a block's change is
// saved as the card's config with the new schema in it.
import { SchemaWidget } from '../schema-widget/schema-widget';
import { schemaOf } from '../../lib/schema-widget/schema';
import type { WidgetViewProps } from './registry';
import { useWidgetClock, useWidgetPieces } from './widget-pieces';

export function SchemaCardWidget({ config, onConfigChange }: WidgetViewProps) {
  const { Calendar } = useWidgetPieces();
  return (
    <SchemaWidget
      schema={schemaOf(config)}
      Calendar={Calendar}
      clock={useWidgetClock()}
      onChange={(schema) => onConfigChange?.({ ...config, schema })}
    />
  );
}
