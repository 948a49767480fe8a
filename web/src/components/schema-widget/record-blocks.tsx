// Blocks that show a binding's records one by one: the table, the list and the timeline.
import { tokens } from '../../lib/kit';
import { NOTHING, withSeparators } from '../../lib/schema-widget/aggregate';
import { useDataBinding } from '../../lib/schema-widget/data-binding';
import { blockPalette, type DataRecord } from '../../lib/schema-widget/schema';
import { EmptyLines, FailureLine, Placeholders, textOf, useSchemaPieces, type BlockProps } from './block-kit';

/** A table cell's text. */
export function cellText(value: unknown): string {
  if (value === undefined || value === null) return NOTHING;
  if (typeof value === 'number') return withSeparators(value);
  if (typeof value === 'boolean') return value ? 'Yes' : 'No';
  if (Array.isArray(value)) return value.map((item) => String(item)).join(', ');
  return String(value);
}

const firstOf = (records: DataRecord[], most: unknown) =>
  typeof most === 'number' && most >= 0 ? records.slice(0, most) : records;

interface Column {
  readonly field: string;
  readonly label: string;
}

function columnsOf(value: unknown): Column[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((column): column is Record<string, unknown> => typeof column === 'object' && column !== null)
    .map((column) => ({ field: String(column.field ?? ''), label: String(column.label ?? column.field ?? '') }));
}

export function TableBlock({ block }: BlockProps) {
  const { clock } = useSchemaPieces();
  const { records, loading, error } = useDataBinding(block.dataBinding, clock);
  if (loading) return <Placeholders rows={4} />;
  if (error) return <FailureLine>Table error</FailureLine>;
  if (records.length === 0) return <EmptyLines title="No records" line="Data will appear here when connected" />;
  const columns = columnsOf(block.columns);
  return (
    <table data-block="table" className="w-full text-left text-[11px]">
      <thead>
        <tr>
          {columns.map((column, i) => (
            <th key={i} className="pb-1 font-medium" style={{ color: tokens.secondary }}>
              {column.label}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {firstOf(records, block.maxRows).map((record) => (
          <tr key={record.id} style={{ borderTop: `1px solid ${tokens.border}` }}>
            {columns.map((column, i) => (
              <td key={i} className="py-1 tabular-nums" style={{ color: tokens.body }}>
                {cellText(record.data[column.field])}
              </td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function ListBlock({ block, palette }: BlockProps) {
  const { clock } = useSchemaPieces();
  const { records, loading, error } = useDataBinding(block.dataBinding, clock);
  if (loading) return <Placeholders rows={4} />;
  if (error) return <FailureLine>List error</FailureLine>;
  if (records.length === 0) return <EmptyLines title="No items" />;
  const colours = blockPalette(block, palette);
  const field = (record: DataRecord, key: unknown) => {
    const name = textOf(key);
    const value = name === undefined ? undefined : record.data[name];
    return value === undefined || value === null || value === '' ? undefined : String(value);
  };
  return (
    <ul data-block="list" className="flex flex-col gap-1">
      {firstOf(records, block.maxItems).map((record) => {
        const subtitle = field(record, block.subtitleField);
        const badge = field(record, block.badgeField);
        return (
          <li key={record.id} className="flex items-center gap-2 text-[11px]">
            <div className="min-w-0 flex-1">
              <p className="truncate" style={{ color: tokens.heading }}>
                {field(record, block.titleField) ?? 'Untitled'}
              </p>
              {subtitle !== undefined && (
                <p className="truncate text-[10px]" style={{ color: tokens.muted }}>
                  {subtitle}
                </p>
              )}
            </div>
            {badge !== undefined && (
              <span
                className="rounded-full px-1.5 py-0.5 text-[9px]"
                style={{ background: colours.background, color: colours.text }}
              >
                {badge}
              </span>
            )}
          </li>
        );
      })}
    </ul>
  );
}

const DATE_ONLY = /^\d{4}-\d{2}-\d{2}$/;

/** English short month and day, or the text as it is when it is not a readable date. */
export function timelineDate(text: string): string {
  const time = Date.parse(text);
  if (text === '' || Number.isNaN(time)) return text;
  // A date without a time is that calendar day wherever the page runs.
  const timeZone = DATE_ONLY.test(text) ? 'UTC' : undefined;
  return new Date(time).toLocaleDateString('en-US', { month: 'short', day: 'numeric', timeZone });
}

export function TimelineBlock({ block, palette }: BlockProps) {
  const { clock } = useSchemaPieces();
  const { records, loading, error } = useDataBinding(block.dataBinding, clock);
  if (loading) return <Placeholders rows={3} />;
  if (error) return <FailureLine>Timeline error</FailureLine>;
  if (records.length === 0) return <EmptyLines title="No events" line="Events will appear here when added" />;
  const accent = blockPalette(block, palette).accent;
  const text = (record: DataRecord, key: unknown) => {
    const name = textOf(key);
    const value = name === undefined ? undefined : record.data[name];
    return value === undefined || value === null ? '' : String(value);
  };
  const sorted = [...records].sort((a, b) => {
    const [x, y] = [text(a, block.dateField), text(b, block.dateField)];
    return x < y ? 1 : x > y ? -1 : 0;
  });
  return (
    <ol data-block="timeline" className="flex flex-col">
      {sorted.map((record, i) => (
        <li key={record.id} className="flex gap-2">
          <div className="flex flex-col items-center">
            <span
              className="mt-1 h-2 w-2 rounded-full"
              style={i === 0 ? { background: accent, boxShadow: `0 0 6px ${accent}` } : { background: tokens.muted }}
            />
            {i < sorted.length - 1 && <span className="w-px flex-1" style={{ background: tokens.border }} />}
          </div>
          <div className="min-w-0 flex-1 pb-2 text-[11px]">
            <p style={{ color: tokens.heading }}>{text(record, block.titleField) || 'Untitled'}</p>
            <p className="text-[10px]" style={{ color: tokens.muted }}>
              {timelineDate(text(record, block.dateField))}
            </p>
            {text(record, block.descriptionField) !== '' && (
              <p style={{ color: tokens.body }}>{text(record, block.descriptionField)}</p>
            )}
          </div>
        </li>
      ))}
    </ol>
  );
}
