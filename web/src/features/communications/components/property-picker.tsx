// The actively marketed properties: a search over all of them and the
// selected ones with their remove buttons.
import { X } from 'lucide-react';
import { useRef, useState } from 'react';
import { palette, surfaces, shadows } from '../../../lib/kit';
import { useOutsidePress } from '../../../lib/page/outside-press';
import type { Property } from '../../../lib/cloud/agent-config';
import { matchingProperties } from '../hooks/bench-rules';
import { FIELD, fieldStyle } from './bench-look';

export interface PropertyPickerProps {
  readonly all: readonly Property[];
  readonly selected: readonly string[];
  readonly onChange: (ids: readonly string[]) => void;
}

export function PropertyPicker({ all, selected, onChange }: PropertyPickerProps) {
  const [search, setSearch] = useState('');
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  useOutsidePress([box], () => setOpen(false), open);
  const matches = matchingProperties(all, selected, search);
  const chosen = selected
    .map((id) => all.find((p) => p.property_id === id))
    .filter((p): p is Property => p !== undefined);

  return (
    <div className="flex flex-col gap-2">
      <div ref={box} className="relative">
        <input
          value={search}
          onChange={(event) => {
            setSearch(event.target.value);
            setOpen(true);
          }}
          onFocus={() => setOpen(true)}
          placeholder="Search all properties..."
          aria-label="Search all properties"
          className={FIELD}
          style={fieldStyle}
        />
        {open && search !== '' ? (
          <ul
            role="listbox"
            aria-label="Matching properties"
            className="absolute top-full right-0 left-0 z-10 mt-1 max-h-64 overflow-y-auto rounded-md py-1"
            style={{ ...surfaces.dropdown, boxShadow: shadows.dropdown, border: `1px solid ${palette.border2}` }}
          >
            {matches.length === 0 ? (
              <li className="px-3 py-2 text-sm" style={{ color: palette.muted }}>
                No matching properties
              </li>
            ) : (
              matches.map((p) => (
                <li key={p.property_id} role="option" aria-selected={false}>
                  <button
                    type="button"
                    onClick={() => {
                      onChange([...selected, p.property_id]);
                      setSearch('');
                      setOpen(false);
                    }}
                    className="flex w-full justify-between gap-2 px-3 py-1.5 text-left text-sm"
                    style={{ color: palette.body }}
                  >
                    <span>{p.address || p.name}</span>
                    <span style={{ color: palette.muted }}>{p.status}</span>
                  </button>
                </li>
              ))
            )}
          </ul>
        ) : null}
      </div>
      <ul aria-label="Selected properties" className="flex flex-col gap-1">
        {chosen.map((p) => (
          <li key={p.property_id} className="flex items-center justify-between gap-2 text-sm">
            <span style={{ color: palette.body }}>{p.address || p.name}</span>
            <span className="flex items-center gap-2">
              <span className="text-xs" style={{ color: palette.muted }}>
                {p.status}
              </span>
              <button
                type="button"
                aria-label={`Remove ${p.address || p.name}`}
                onClick={() => onChange(selected.filter((id) => id !== p.property_id))}
                style={{ color: palette.muted }}
              >
                <X size={14} />
              </button>
            </span>
          </li>
        ))}
      </ul>
    </div>
  );
}
