// Rows of a configured or read list under a header of its columns.
import { Card } from '../ui/card';
import { tokens } from '../../lib/kit';
import { cellText } from '../schema-widget/record-blocks';
import { rowsOf, tableColumns } from '../../lib/widgets/data-rules';
import { useListRead } from '../../lib/widgets/list-read';
import type { WidgetViewProps } from './registry';
import { configText, EmptyLine, fill, FailureLine, LoadingRows } from './widget-kit';
import { useWidgetClock } from './widget-pieces';

const SHOWN = 10;

export function DataTableWidget({ config }: WidgetViewProps) {
  const { list, reading, failed, retry } = useListRead(config, useWidgetClock(), {
    listKey: 'rows',
    defaultSeconds: 60,
    needsSource: true,
  });
  const rows = rowsOf(list);
  const columns = tableColumns(config.columns, rows);
  return (
    <Card
      title={configText(config, 'label', 'Data Table')}
      accent={configText(config, 'accent', tokens.warm)}
      style={fill}
    >
      {rows.length === 0 ? (
        reading ? (
          <LoadingRows />
        ) : failed ? (
          <FailureLine text="Couldn't load this table's data." onRetry={retry} />
        ) : (
          <EmptyLine>No data — configure a data source</EmptyLine>
        )
      ) : (
        <div className="px-4 pb-3">
          <table className="w-full text-left text-[11px]">
            <thead>
              <tr>
                {columns.map((column) => (
                  <th key={column} className="py-1 pr-2 font-medium" style={{ color: tokens.secondary }}>
                    {column}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {rows.slice(0, SHOWN).map((row, i) => (
                <tr key={i} style={{ borderTop: `1px solid ${tokens.border}` }}>
                  {columns.map((column) => (
                    <td key={column} className="py-1 pr-2" style={{ color: tokens.body }}>
                      {row[column] === undefined || row[column] === null ? '–' : cellText(row[column])}
                    </td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
          {rows.length > SHOWN && (
            <p className="pt-1 text-[10px]" style={{ color: tokens.muted }}>
              +{rows.length - SHOWN} more rows
            </p>
          )}
        </div>
      )}
    </Card>
  );
}
