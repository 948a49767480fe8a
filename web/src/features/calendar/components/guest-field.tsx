// Guests as chips, and a field that suggests contacts or takes a typed address.
import { useRef, useState } from 'react';
import { X } from 'lucide-react';
import type { Clock } from '../../../lib/clock';
import { palette } from '../../../lib/kit';
import { useOutsidePress } from '../../../lib/page/outside-press';
import type { CalendarGuest } from '../../../lib/calendar/calendar-events';
import { typedGuest, withGuest } from '../hooks/calendar-rules';
import { useGuestSearch } from '../hooks/use-guest-search';
import { FIELD_CLASS, fieldStyle, panelStyle } from './form-look';

export interface GuestFieldProps {
  readonly guests: readonly CalendarGuest[];
  readonly onChange: (guests: readonly CalendarGuest[]) => void;
  readonly clock: Clock;
}

export function GuestField({ guests, onChange, clock }: GuestFieldProps) {
  const [text, setText] = useState('');
  const [open, setOpen] = useState(false);
  const boxRef = useRef<HTMLDivElement>(null);
  const { suggestions, clear } = useGuestSearch(text, clock);
  useOutsidePress([boxRef], () => setOpen(false), open);

  const add = (guest: CalendarGuest) => {
    onChange(withGuest(guests, guest));
    setText('');
    clear();
    setOpen(false);
  };

  return (
    <div ref={boxRef} className="relative flex flex-col gap-1.5">
      {guests.length > 0 && (
        <ul aria-label="Guest list" className="flex flex-wrap gap-1">
          {guests.map((guest) => (
            <li
              key={guest.email}
              className="flex items-center gap-1 rounded-full px-2 py-0.5 text-[12px]"
              style={{ background: palette.surface, border: `1px solid ${palette.border2}`, color: palette.body }}
            >
              {guest.name || guest.email}
              <button
                type="button"
                aria-label={`Remove ${guest.name || guest.email}`}
                onClick={() => onChange(guests.filter((g) => g.email !== guest.email))}
              >
                <X size={12} aria-hidden />
              </button>
            </li>
          ))}
        </ul>
      )}
      <input
        aria-label="Guests"
        className={FIELD_CLASS}
        style={fieldStyle}
        placeholder="Search contacts or enter email..."
        value={text}
        onChange={(event) => {
          setText(event.target.value);
          setOpen(true);
        }}
        onKeyDown={(event) => {
          if (event.key !== 'Enter') return;
          event.preventDefault();
          const guest = typedGuest(text);
          if (guest) add(guest);
        }}
      />
      {open && suggestions.length > 0 && (
        <ul
          role="listbox"
          aria-label="Contacts"
          className="absolute left-0 right-0 top-full z-30 mt-1 flex flex-col rounded-md p-1"
          style={panelStyle}
        >
          {suggestions.map((contact) => (
            <li
              key={contact.id}
              role="option"
              aria-selected={false}
              onClick={() => add({ name: contact.name, email: contact.email })}
              className="flex cursor-pointer flex-col rounded px-2 py-1"
            >
              <span className="text-[13px]" style={{ color: palette.heading }}>
                {contact.name}
              </span>
              <span className="text-[11px]" style={{ color: palette.muted }}>
                {contact.email}
              </span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
