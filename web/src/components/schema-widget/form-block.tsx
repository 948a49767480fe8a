// A form over one bound record: each field by its kind, edits kept until saved
// or cancelled, and dropped when the form comes to show another record.
import { useState } from 'react';
import { tokens } from '../../lib/kit';
import { useDataBinding } from '../../lib/schema-widget/data-binding';
import { editText } from '../../lib/schema-widget/record-details';
import { useRecordWrites } from '../../lib/schema-widget/record-writes';
import { NOTHING } from '../../lib/schema-widget/aggregate';
import { EmptyLines, FailureLine, Placeholders, textOf, useSchemaPieces, type BlockProps } from './block-kit';

interface FormField {
  readonly field: string;
  readonly label: string;
  readonly type: string;
  readonly options: readonly string[];
  readonly readOnly: boolean;
}

function fieldsOf(value: unknown): FormField[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((item): item is Record<string, unknown> => typeof item === 'object' && item !== null)
    .filter((item) => textOf(item.field) !== undefined)
    .map((item) => ({
      field: String(item.field),
      label: textOf(item.label) ?? String(item.field),
      type: textOf(item.type) ?? 'text',
      options: Array.isArray(item.options) ? item.options.map(String) : [],
      readOnly: item.readOnly === true,
    }));
}

const indexOf = (value: unknown) => (typeof value === 'number' && Number.isInteger(value) && value >= 0 ? value : 0);

interface Edits {
  readonly recordId: string | undefined;
  readonly values: Readonly<Record<string, unknown>>;
}

const INPUT = 'w-full rounded px-2 py-1 text-[12px] outline-none';

export function FormBlock({ block }: BlockProps) {
  const { clock } = useSchemaPieces();
  const { records, loading, error, refetch } = useDataBinding(block.dataBinding, clock);
  const writes = useRecordWrites(refetch);
  const record = records[indexOf(block.recordIndex)];
  const [edits, setEdits] = useState<Edits>({ recordId: undefined, values: {} });
  // Another record: the edits of the last one do not carry over.
  if (edits.recordId !== record?.id) setEdits({ recordId: record?.id, values: {} });

  if (loading) return <Placeholders rows={3} height={28} />;
  if (error) return <FailureLine>Form error</FailureLine>;
  if (!record) return <EmptyLines title="No record to edit" />;

  const values = edits.recordId === record.id ? edits.values : {};
  const dirty = Object.keys(values).length > 0;
  const current = (field: string) => (Object.hasOwn(values, field) ? values[field] : (record.data[field] ?? ''));
  const edit = (field: string, value: unknown) =>
    setEdits({ recordId: record.id, values: { ...values, [field]: value } });
  const inputStyle = { background: tokens.surface, color: tokens.heading, border: `1px solid ${tokens.border}` };

  const save = async () => {
    if (await writes.updateRecord(record.id, values)) setEdits({ recordId: record.id, values: {} });
  };

  return (
    <form
      data-block="form"
      className="flex flex-col gap-2"
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
    >
      {fieldsOf(block.fields).map((field) => {
        const value = current(field.field);
        return (
          <label key={field.field} className="flex flex-col gap-0.5 text-[11px]">
            <span style={{ color: tokens.secondary }}>{field.label}</span>
            {field.readOnly ? (
              <span style={{ color: tokens.body }}>{editText(value) || NOTHING}</span>
            ) : field.type === 'select' && field.options.length > 0 ? (
              <select
                className={INPUT}
                style={inputStyle}
                value={editText(value)}
                onChange={(event) => edit(field.field, event.target.value)}
              >
                <option value="">{NOTHING}</option>
                {field.options.map((option) => (
                  <option key={option} value={option}>
                    {option}
                  </option>
                ))}
              </select>
            ) : field.type === 'boolean' ? (
              <button
                type="button"
                role="switch"
                aria-checked={value === true}
                aria-label={field.label}
                className="h-4 w-7 rounded-full p-0.5"
                style={{
                  background: value === true ? tokens.warm : tokens.surface,
                  border: `1px solid ${tokens.border}`,
                }}
                onClick={() => edit(field.field, value !== true)}
              >
                <span
                  className="block h-2.5 w-2.5 rounded-full bg-white transition-transform"
                  style={{ transform: value === true ? 'translateX(12px)' : 'none' }}
                />
              </button>
            ) : (
              <input
                type={field.type === 'number' || field.type === 'date' ? field.type : 'text'}
                className={INPUT}
                style={inputStyle}
                value={editText(value)}
                onChange={(event) =>
                  edit(
                    field.field,
                    field.type === 'number' && event.target.value !== ''
                      ? event.target.valueAsNumber
                      : event.target.value,
                  )
                }
              />
            )}
          </label>
        );
      })}
      {writes.error !== null && <FailureLine>{writes.error}</FailureLine>}
      {dirty && (
        <div className="flex justify-end gap-2">
          <button
            type="button"
            className="rounded px-2 py-1 text-[11px]"
            style={{ color: tokens.secondary }}
            onClick={() => setEdits({ recordId: record.id, values: {} })}
          >
            Cancel
          </button>
          <button
            type="submit"
            disabled={writes.updating}
            className="rounded px-2 py-1 text-[11px] disabled:opacity-50"
            style={{ background: tokens.warm, color: '#000' }}
          >
            {writes.updating ? 'Saving...' : 'Save'}
          </button>
        </div>
      )}
    </form>
  );
}
