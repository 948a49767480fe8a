// Blocks that act rather than show: a row of buttons that each set a field of
// one record, and a filter bar that reports what the user chose.
import { useState } from 'react';
import { Search } from 'lucide-react';
import { tokens } from '../../lib/kit';
import { pushFailure, useRecordWrites } from '../../lib/schema-widget/record-writes';
import { blockPalette } from '../../lib/schema-widget/schema';
import { textOf, useSchemaPieces, type BlockProps } from './block-kit';

export const UNLINKED_BUTTONS = "These buttons aren't linked to a record — ask Olvy to fix this widget.";

interface RowButton {
  readonly label: string;
  readonly style: string;
  readonly action: Readonly<Record<string, unknown>> | null;
}

const objects = (value: unknown): Record<string, unknown>[] =>
  Array.isArray(value)
    ? value.filter((item): item is Record<string, unknown> => typeof item === 'object' && item !== null)
    : [];

const buttonsOf = (value: unknown): RowButton[] =>
  objects(value).map((item) => ({
    label: String(item.label ?? ''),
    style: textOf(item.style) ?? 'secondary',
    action: typeof item.action === 'object' && item.action !== null ? (item.action as Record<string, unknown>) : null,
  }));

export interface ButtonRowProps extends BlockProps {
  /** Told after a write the cloud took, so the widget could reload. */
  readonly onSuccess?: () => void;
}

export function ButtonRowBlock({ block, palette, onSuccess }: ButtonRowProps) {
  const { clock } = useSchemaPieces();
  const writes = useRecordWrites();
  const [pressed, setPressed] = useState<number | null>(null);
  const [unlinked, setUnlinked] = useState(false);
  const recordId = textOf(block.recordId);
  const colours = blockPalette(block, palette);
  const looks: Readonly<Record<string, React.CSSProperties>> = {
    primary: { background: colours.background, color: colours.accent, border: `1px solid ${colours.accent}` },
    danger: { background: 'rgba(239,68,68,0.12)', color: tokens.red, border: '1px solid transparent' },
    secondary: { background: tokens.surface, color: tokens.secondary, border: `1px solid ${tokens.border}` },
  };

  const press = async (index: number, button: RowButton) => {
    if (recordId === undefined) {
      setUnlinked(true);
      return;
    }
    const field = textOf(button.action?.field);
    if (button.action?.type !== 'update_field' || field === undefined) return;
    setPressed(index);
    const done = await writes.updateRecord(recordId, { [field]: button.action.value });
    setPressed(null);
    if (done) onSuccess?.();
    else {
      pushFailure(
        `button-row-error-${recordId}-${clock.now()}`,
        `Couldn't apply "${button.label}". Nothing was changed — try again.`,
        clock,
      );
    }
  };

  return (
    <div data-block="button_row" className="flex flex-col gap-1.5">
      <div className="flex flex-wrap gap-1.5">
        {buttonsOf(block.buttons).map((button, index) => (
          <button
            key={index}
            type="button"
            disabled={pressed === index}
            className="rounded-md px-2.5 py-1 text-[11px] disabled:opacity-60"
            style={looks[button.style] ?? looks.secondary}
            onClick={() => void press(index, button)}
          >
            {pressed === index ? '...' : button.label}
          </button>
        ))}
      </div>
      {unlinked && (
        <p className="text-[10px]" style={{ color: tokens.muted }}>
          {UNLINKED_BUTTONS}
        </p>
      )}
    </div>
  );
}

export const ALL = '__all__';

export interface FilterBarProps extends BlockProps {
  /** The chosen value per field, and the search text. */
  readonly onFiltersChange?: (filters: Readonly<Record<string, string>>, search: string) => void;
}

export function FilterBarBlock({ block, onFiltersChange }: FilterBarProps) {
  const [search, setSearch] = useState('');
  const [filters, setFilters] = useState<Readonly<Record<string, string>>>({});
  const fields = objects(block.filterFields).filter((item) => textOf(item.field) !== undefined);
  const report = (nextFilters: Readonly<Record<string, string>>, nextSearch: string) => {
    setFilters(nextFilters);
    setSearch(nextSearch);
    onFiltersChange?.(nextFilters, nextSearch);
  };
  const choose = (field: string, value: string) => {
    const { [field]: _dropped, ...rest } = filters;
    report(value === ALL || value === '' ? rest : { ...rest, [field]: value }, search);
  };
  const selectStyle = { background: tokens.surface, color: tokens.body, border: `1px solid ${tokens.border}` };
  return (
    <div data-block="filter_bar" className="flex flex-wrap items-center gap-1.5">
      <label className="flex min-w-[120px] flex-1 items-center gap-1 rounded px-2 py-1 text-[11px]" style={selectStyle}>
        <Search size={11} aria-hidden style={{ color: tokens.muted }} />
        <input
          value={search}
          placeholder="Search..."
          className="min-w-0 flex-1 bg-transparent outline-none"
          onChange={(event) => report(filters, event.target.value)}
        />
      </label>
      {fields.map((item) => {
        const field = String(item.field);
        const label = textOf(item.label) ?? field;
        const options = Array.isArray(item.options) ? item.options.map(String) : [];
        return (
          <select
            key={field}
            aria-label={label}
            className="rounded px-1.5 py-1 text-[11px] outline-none"
            style={selectStyle}
            value={filters[field] ?? ALL}
            onChange={(event) => choose(field, event.target.value)}
          >
            <option value={ALL}>{`${label}: All`}</option>
            {options.map((option) => (
              <option key={option} value={option}>
                {option}
              </option>
            ))}
          </select>
        );
      })}
      {(search !== '' || Object.keys(filters).length > 0) && (
        <button
          type="button"
          className="rounded px-2 py-1 text-[11px]"
          style={{ color: tokens.secondary }}
          onClick={() => report({}, '')}
        >
          Clear
        </button>
      )}
    </div>
  );
}
