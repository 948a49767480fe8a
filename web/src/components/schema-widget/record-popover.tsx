// A record's details over everything: its title and subtitle, then every other
// field by its label; an editable popover saves a clicked field's new value and
// shows it at once, taking it back when the save failed.
import { useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { X } from 'lucide-react';
import { tokens } from '../../lib/kit';
import {
  coerceEdit,
  editText,
  fieldLabel,
  mediumDate,
  POPOVER_WIDTH,
  popoverPlacement,
  valueText,
  type Anchor,
} from '../../lib/schema-widget/record-details';
import type { RecordChanges } from '../../lib/schema-widget/record-writes';
import type { DataRecord } from '../../lib/schema-widget/schema';

export interface RecordPopoverProps {
  readonly records: readonly DataRecord[];
  readonly title?: string;
  readonly titleField?: string;
  readonly subtitleField?: string;
  readonly anchor: Anchor | null;
  /** Given for an editable popover: saves one field, answering whether the cloud took it. */
  readonly onSave?: (recordId: string, changes: RecordChanges) => Promise<boolean>;
  readonly onClose: () => void;
}

interface Editing {
  readonly recordId: string;
  readonly field: string;
  readonly text: string;
}

export function RecordPopover({
  records,
  title,
  titleField,
  subtitleField,
  anchor,
  onSave,
  onClose,
}: RecordPopoverProps) {
  const [shown, setShown] = useState(records);
  const [saving, setSaving] = useState(0);
  const [editing, setEditing] = useState<Editing | null>(null);
  const place = popoverPlacement(anchor, { width: window.innerWidth, height: window.innerHeight });

  const setField = (recordId: string, field: string, value: unknown) =>
    setShown((current) =>
      current.map((record) =>
        record.id === recordId ? { ...record, data: { ...record.data, [field]: value } } : record,
      ),
    );

  const commit = async (edit: Editing) => {
    setEditing(null);
    const record = shown.find((item) => item.id === edit.recordId);
    if (!record || !onSave) return;
    const old = record.data[edit.field];
    if (edit.text === editText(old)) return;
    const value = coerceEdit(old, edit.text);
    setField(record.id, edit.field, value);
    setSaving((n) => n + 1);
    const saved = await onSave(record.id, { [edit.field]: value });
    setSaving((n) => n - 1);
    if (!saved) setField(record.id, edit.field, old);
  };

  const heading = title ?? (shown.length > 1 ? `${shown.length} Items` : 'Details');
  return createPortal(
    <div className="fixed inset-0 z-50">
      <div data-popover-backdrop className="absolute inset-0 bg-black/40" onClick={onClose} />
      <div
        role="dialog"
        aria-label={heading}
        data-record-popover
        className="absolute flex max-h-[400px] flex-col overflow-hidden rounded-xl"
        style={{
          width: POPOVER_WIDTH,
          background: 'rgba(16,16,20,0.97)',
          border: `1px solid ${tokens.border}`,
          ...(place
            ? { top: place.top, left: place.left }
            : { top: '50%', left: '50%', transform: 'translate(-50%, -50%)' }),
        }}
      >
        <header className="flex items-center gap-2 px-3 py-2" style={{ borderBottom: `1px solid ${tokens.border}` }}>
          <h3 className="flex-1 truncate text-[13px] font-medium" style={{ color: tokens.heading }}>
            {heading}
          </h3>
          {saving > 0 && (
            <span className="text-[10px]" style={{ color: tokens.muted }}>
              Saving...
            </span>
          )}
          <button type="button" aria-label="Close" onClick={onClose} style={{ color: tokens.secondary }}>
            <X size={14} aria-hidden />
          </button>
        </header>
        <div className="flex flex-col gap-4 overflow-y-auto px-3 py-2">
          {shown.map((record) => (
            <RecordFields
              key={record.id}
              record={record}
              titleField={titleField}
              subtitleField={subtitleField}
              editable={onSave !== undefined}
              editing={editing?.recordId === record.id ? editing : null}
              onEdit={setEditing}
              onCommit={(edit) => void commit(edit)}
            />
          ))}
        </div>
      </div>
    </div>,
    document.body,
  );
}

interface RecordFieldsProps {
  readonly record: DataRecord;
  readonly titleField?: string;
  readonly subtitleField?: string;
  readonly editable: boolean;
  readonly editing: Editing | null;
  readonly onEdit: (edit: Editing | null) => void;
  readonly onCommit: (edit: Editing) => void;
}

function RecordFields({ record, titleField, subtitleField, editable, editing, onEdit, onCommit }: RecordFieldsProps) {
  const named = (field?: string) =>
    field !== undefined && record.data[field] !== undefined && record.data[field] !== null
      ? valueText(record.data[field])
      : undefined;
  const titleText = named(titleField);
  const subtitle = named(subtitleField);
  const fields = Object.keys(record.data).filter((field) => field !== titleField && field !== subtitleField);
  const created = mediumDate(record.created_at);
  return (
    <section data-record={record.id} className="flex flex-col gap-1.5 text-[12px]">
      {titleText !== undefined && (
        <p className="font-medium" style={{ color: tokens.heading }}>
          {titleText}
        </p>
      )}
      {subtitle !== undefined && <p style={{ color: tokens.secondary }}>{subtitle}</p>}
      <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1">
        {fields.map((field) => (
          <div key={field} className="contents">
            <dt style={{ color: tokens.muted }}>{fieldLabel(field)}</dt>
            <dd className="min-w-0">
              {editing?.field === field ? (
                <FieldInput edit={editing} onChange={onEdit} onCommit={onCommit} />
              ) : editable ? (
                <button
                  type="button"
                  className="w-full truncate rounded text-left hover:bg-white/5"
                  style={{ color: tokens.body }}
                  onClick={() => onEdit({ recordId: record.id, field, text: editText(record.data[field]) })}
                >
                  {valueText(record.data[field])}
                </button>
              ) : (
                <span style={{ color: tokens.body }}>{valueText(record.data[field])}</span>
              )}
            </dd>
          </div>
        ))}
      </dl>
      {created !== null && (
        <p className="text-[10px]" style={{ color: tokens.muted }}>
          {`Created ${created}`}
        </p>
      )}
    </section>
  );
}

function FieldInput({
  edit,
  onChange,
  onCommit,
}: {
  readonly edit: Editing;
  readonly onChange: (edit: Editing | null) => void;
  readonly onCommit: (edit: Editing) => void;
}) {
  const input = useRef<HTMLInputElement>(null);
  // Escape ends the edit before the blur it causes, so the blur commits nothing.
  const done = useRef(false);
  useEffect(() => {
    const frame = requestAnimationFrame(() => input.current?.focus());
    return () => cancelAnimationFrame(frame);
  }, []);
  const finish = (commit: boolean) => {
    if (done.current) return;
    done.current = true;
    if (commit) onCommit(edit);
    else onChange(null);
  };
  return (
    <input
      ref={input}
      aria-label={fieldLabel(edit.field)}
      value={edit.text}
      className="w-full rounded px-1 text-[12px] outline-none"
      style={{ background: tokens.surface, color: tokens.heading, border: `1px solid ${tokens.border}` }}
      onChange={(event) => onChange({ ...edit, text: event.target.value })}
      onKeyDown={(event) => {
        if (event.key === 'Enter') finish(true);
        else if (event.key === 'Escape') finish(false);
      }}
      onBlur={() => finish(true)}
    />
  );
}
