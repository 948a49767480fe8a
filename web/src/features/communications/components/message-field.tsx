// A message box that grows with its text up to 120 px; Enter sends, Shift+Enter starts a new line.
import { Send } from 'lucide-react';
import { useLayoutEffect, useRef } from 'react';
import { palette } from '../../../lib/kit';
import { FIELD, fieldStyle } from './bench-look';

const MAX_HEIGHT_PX = 120;

export interface MessageFieldProps {
  readonly value: string;
  readonly onChange: (text: string) => void;
  readonly onSend: () => void;
  readonly placeholder: string;
  readonly disabled?: boolean;
}

export function MessageField({ value, onChange, onSend, placeholder, disabled }: MessageFieldProps) {
  const box = useRef<HTMLTextAreaElement>(null);
  useLayoutEffect(() => {
    const field = box.current;
    if (!field) return;
    field.style.height = 'auto';
    field.style.height = `${Math.min(field.scrollHeight, MAX_HEIGHT_PX)}px`;
  }, [value]);
  return (
    <textarea
      ref={box}
      rows={1}
      value={value}
      disabled={disabled}
      placeholder={placeholder}
      aria-label="Message"
      onChange={(event) => onChange(event.target.value)}
      onKeyDown={(event) => {
        if (event.key === 'Enter' && !event.shiftKey) {
          event.preventDefault();
          onSend();
        }
      }}
      className={`${FIELD} resize-none disabled:opacity-50`}
      style={{ ...fieldStyle, maxHeight: MAX_HEIGHT_PX }}
    />
  );
}

export function SendButton({ onSend, disabled }: { readonly onSend: () => void; readonly disabled: boolean }) {
  return (
    <button
      type="button"
      aria-label="Send"
      onClick={onSend}
      disabled={disabled}
      className="rounded-md px-3 py-2 disabled:opacity-50"
      style={{ background: palette.gradient, color: palette.page }}
    >
      <Send size={14} />
    </button>
  );
}
