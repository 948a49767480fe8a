// A name edited in place: Enter or leaving the field saves, Escape cancels.
import { useRef, useState } from 'react';
import { palette } from '../../../lib/kit';

export interface InlineRenameProps {
  readonly initial: string;
  readonly label: string;
  readonly onSave: (value: string) => void;
  readonly onCancel: () => void;
  readonly className?: string;
}

export function InlineRename({ initial, label, onSave, onCancel, className }: InlineRenameProps) {
  const [value, setValue] = useState(initial);
  // Enter and Escape end the edit before the blur that follows them.
  const done = useRef(false);
  const finish = (save: boolean) => {
    if (done.current) return;
    done.current = true;
    if (save) onSave(value);
    else onCancel();
  };
  return (
    <input
      autoFocus
      aria-label={label}
      value={value}
      onChange={(event) => setValue(event.target.value)}
      onFocus={(event) => event.target.select()}
      onBlur={() => finish(true)}
      onKeyDown={(event) => {
        if (event.key === 'Enter') finish(true);
        else if (event.key === 'Escape') finish(false);
      }}
      onPointerDown={(event) => event.stopPropagation()}
      className={`min-w-0 flex-1 rounded px-1 text-[12px] outline-none ${className ?? ''}`}
      style={{ background: 'rgba(255,255,255,0.08)', color: palette.heading, border: `1px solid ${palette.accent}` }}
    />
  );
}
