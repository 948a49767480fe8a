// Previews of a linked canvas and of a document's text.
import { Card } from '../ui/card';
import { tokens } from '../../lib/kit';
import type { WidgetViewProps } from './registry';
import { configText, EmptyLine, fill } from './widget-kit';

export function CanvasEmbedWidget({ config }: WidgetViewProps) {
  const linked = configText(config, 'knowledge_entry_id') !== '';
  return (
    <Card title={configText(config, 'title', 'Canvas')} accent={tokens.warm} style={fill}>
      <EmptyLine>{linked ? 'Click to expand canvas' : 'Configure to link a canvas'}</EmptyLine>
    </Card>
  );
}

export function DocumentEmbedWidget({ config }: WidgetViewProps) {
  const content = configText(config, 'content');
  const summary = configText(config, 'summary');
  return (
    <Card title={configText(config, 'title', 'Document')} accent="#A78BFA" style={fill}>
      <div className="flex flex-col gap-2 px-4 pb-3 text-[12px]">
        {content !== '' ? (
          <p className="whitespace-pre-wrap" style={{ color: tokens.body }}>
            {content}
          </p>
        ) : (
          <EmptyLine>Link a document to preview it here</EmptyLine>
        )}
        {summary !== '' && (
          <p className="text-[11px]" style={{ color: tokens.muted }}>
            {summary}
          </p>
        )}
      </div>
    </Card>
  );
}
