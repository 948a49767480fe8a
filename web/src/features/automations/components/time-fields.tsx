// The hour and minute of a run, typed as a 12-hour clock, with the half of the day beside them.
import { useState, type KeyboardEvent } from 'react';
import { palette } from '../../../lib/kit';
import { TextInput } from '../../../components/ui';
import { fieldDigits, hourFromTyped, minuteFromTyped, shownHour, toAm, toPm } from '../hooks/schedule';

const leaveOnEnter = (event: KeyboardEvent<HTMLInputElement>) => {
  if (event.key === 'Enter') event.currentTarget.blur();
};

function ClockField({
  label,
  shown,
  commit,
}: {
  readonly label: string;
  readonly shown: string;
  readonly commit: (typed: string) => void;
}) {
  const [typed, setTyped] = useState<string | null>(null);
  return (
    <TextInput
      label={label}
      inputMode="numeric"
      value={typed ?? shown}
      onFocus={() => setTyped(shown)}
      onChange={(event) => setTyped(fieldDigits(event.target.value))}
      onBlur={() => {
        if (typed !== null) commit(typed);
        setTyped(null);
      }}
      onKeyDown={leaveOnEnter}
      className="rounded border px-1.5 py-1.5 text-center text-sm"
      style={{ width: 44, background: 'var(--panel-2)', borderColor: palette.border2 }}
    />
  );
}

export function TimeFields({
  hour,
  minute,
  onChange,
}: {
  readonly hour: number;
  readonly minute: number;
  readonly onChange: (time: { hour: number; minute: number }) => void;
}) {
  const half = (label: 'AM' | 'PM', next: number) => (
    <button
      type="button"
      aria-pressed={label === 'AM' ? hour < 12 : hour >= 12}
      onClick={() => next !== hour && onChange({ hour: next, minute })}
      className="rounded px-2 py-1 text-[11px] font-semibold"
      style={{
        color: (label === 'AM') === hour < 12 ? palette.heading : palette.muted,
        background: (label === 'AM') === hour < 12 ? palette.surface : undefined,
      }}
    >
      {label}
    </button>
  );
  return (
    <div className="flex items-center gap-1">
      <ClockField
        label="Hour"
        shown={shownHour(hour)}
        commit={(typed) => onChange({ hour: hourFromTyped(typed, hour), minute })}
      />
      <span style={{ color: palette.muted }}>:</span>
      <ClockField
        label="Minute"
        shown={String(minute).padStart(2, '0')}
        commit={(typed) => onChange({ hour, minute: minuteFromTyped(typed) })}
      />
      <div className="ml-1 flex rounded" style={{ border: `1px solid ${palette.border2}` }}>
        {half('AM', toAm(hour))}
        {half('PM', toPm(hour))}
      </div>
    </div>
  );
}
