// Editable rows of keys and values, always at least the one row they start with.
import { Plus, X } from 'lucide-react';
import { palette } from '../../../lib/kit';
import { TextInput } from '../../../components/ui';
import type { KeyValueRow } from '../hooks/key-value';

const cell = 'rounded-[var(--r-sm)] border px-2.5 py-1.5 text-[13px]';

export function KeyValueRows({
  label,
  rows,
  onChange,
  keyPlaceholder = 'Key',
  valuePlaceholder = 'Value',
}: {
  readonly label: string;
  readonly rows: readonly KeyValueRow[];
  readonly onChange: (rows: KeyValueRow[]) => void;
  readonly keyPlaceholder?: string;
  readonly valuePlaceholder?: string;
}) {
  const edit = (index: number, change: Partial<KeyValueRow>) =>
    onChange(rows.map((row, at) => (at === index ? { ...row, ...change } : row)));
  return (
    <div className="flex flex-col gap-1.5">
      {rows.map((row, index) => (
        <div key={index} className="flex items-center gap-1.5">
          <TextInput
            label={`${label} ${keyPlaceholder.toLowerCase()} ${index + 1}`}
            placeholder={keyPlaceholder}
            value={row.key}
            onChange={(event) => edit(index, { key: event.target.value })}
            className={cell}
            style={{ background: 'var(--panel-2)', borderColor: palette.border2 }}
          />
          <TextInput
            label={`${label} ${valuePlaceholder.toLowerCase()} ${index + 1}`}
            placeholder={valuePlaceholder}
            value={row.value}
            onChange={(event) => edit(index, { value: event.target.value })}
            className={cell}
            style={{ background: 'var(--panel-2)', borderColor: palette.border2 }}
          />
          <button
            type="button"
            aria-label={`Remove ${label.toLowerCase()} row ${index + 1}`}
            onClick={() => onChange(rows.filter((_, at) => at !== index))}
            className="flex h-7 w-7 shrink-0 items-center justify-center rounded hover:bg-white/10"
            style={{ color: palette.muted }}
          >
            <X size={14} aria-hidden />
          </button>
        </div>
      ))}
      <button
        type="button"
        onClick={() => onChange([...rows, { key: '', value: '' }])}
        className="flex items-center gap-1 self-start text-xs"
        style={{ color: palette.accent }}
      >
        <Plus size={12} aria-hidden /> Add row
      </button>
    </div>
  );
}
