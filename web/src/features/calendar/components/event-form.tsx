// The create and edit form's fields.
import type { ReactNode } from 'react';
import { Users } from 'lucide-react';
import type { Clock } from '../../../lib/clock';
import type { CalendarInfo } from '../../../lib/calendar/calendar-events';
import { TIME_OPTIONS, type EventForm } from '../hooks/calendar-rules';
import { FIELD_CLASS, fieldStyle, LABEL_CLASS, labelStyle } from './form-look';
import { GuestField } from './guest-field';

export interface EventFormFieldsProps {
  readonly form: EventForm;
  readonly onChange: (form: EventForm) => void;
  readonly calendars: readonly CalendarInfo[];
  readonly clock: Clock;
}

function Labelled({ label, children }: { readonly label: ReactNode; readonly children: ReactNode }) {
  return (
    <label className={LABEL_CLASS} style={labelStyle}>
      {label}
      {children}
    </label>
  );
}

function TimeSelect({ label, value, onChange }: { label: string; value: string; onChange: (v: string) => void }) {
  return (
    <Labelled label="Time">
      <select
        aria-label={label}
        className={FIELD_CLASS}
        style={fieldStyle}
        value={value}
        onChange={(e) => onChange(e.target.value)}
      >
        {TIME_OPTIONS.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
    </Labelled>
  );
}

export function EventFormFields({ form, onChange, calendars, clock }: EventFormFieldsProps) {
  const set = <K extends keyof EventForm>(key: K, value: EventForm[K]) => onChange({ ...form, [key]: value });
  return (
    <div className="flex flex-col gap-3">
      <Labelled label="Title">
        <input
          autoFocus
          className={FIELD_CLASS}
          style={fieldStyle}
          placeholder="Event title..."
          value={form.title}
          onChange={(e) => set('title', e.target.value)}
        />
      </Labelled>
      <label className="flex items-center gap-2 text-[13px]" style={labelStyle}>
        <input type="checkbox" role="switch" checked={form.allDay} onChange={(e) => set('allDay', e.target.checked)} />
        All day
      </label>
      <div className="grid grid-cols-2 gap-2">
        <Labelled label="Start">
          <input
            type="date"
            className={FIELD_CLASS}
            style={fieldStyle}
            value={form.startDate}
            onChange={(e) => set('startDate', e.target.value)}
          />
        </Labelled>
        {!form.allDay && <TimeSelect label="Start time" value={form.startTime} onChange={(v) => set('startTime', v)} />}
        <Labelled label="End">
          <input
            type="date"
            className={FIELD_CLASS}
            style={fieldStyle}
            value={form.endDate}
            onChange={(e) => set('endDate', e.target.value)}
          />
        </Labelled>
        {!form.allDay && <TimeSelect label="End time" value={form.endTime} onChange={(v) => set('endTime', v)} />}
      </div>
      <Labelled label="Location">
        <input
          className={FIELD_CLASS}
          style={fieldStyle}
          placeholder="Add location..."
          value={form.location}
          onChange={(e) => set('location', e.target.value)}
        />
      </Labelled>
      <Labelled label="Description">
        <textarea
          rows={2}
          className={FIELD_CLASS}
          style={fieldStyle}
          placeholder="Add description..."
          value={form.description}
          onChange={(e) => set('description', e.target.value)}
        />
      </Labelled>
      <div className={LABEL_CLASS} style={labelStyle}>
        <span className="flex items-center gap-1">
          <Users size={12} aria-hidden /> Guests
        </span>
        <GuestField guests={form.guests} onChange={(guests) => set('guests', guests)} clock={clock} />
      </div>
      {calendars.length > 1 && (
        <Labelled label="Calendar">
          <select
            className={FIELD_CLASS}
            style={fieldStyle}
            value={form.calendarId}
            onChange={(e) => set('calendarId', e.target.value)}
          >
            {calendars.map((c) => (
              <option key={c.id} value={c.id}>
                {c.is_primary ? `${c.name} (Primary)` : c.name}
              </option>
            ))}
          </select>
        </Labelled>
      )}
    </div>
  );
}
