// A one-line request to the main assistant from a configuration surface.
import { useState, type KeyboardEvent } from 'react';
import { TextInput } from '../../../components/ui';
import { palette } from '../../../lib/kit';
import { requestConfiguration } from '../../../lib/page/config-request';

export interface MiniInputProps {
  /** Where the request comes from; the main assistant reads it. */
  readonly source: string;
  readonly placeholder?: string;
  /** More keys for the request, beside `source` and `message`. */
  readonly metadata?: Readonly<Record<string, unknown>>;
  readonly onSent?: () => void;
  readonly indicatorColor?: string;
}

export function MiniInput({
  source,
  placeholder = 'Ask Olvy to configure this...',
  metadata,
  onSent,
  indicatorColor = '#FF6D00',
}: MiniInputProps) {
  const [text, setText] = useState('');
  const [focused, setFocused] = useState(false);
  const message = text.trim();

  const send = () => {
    if (message === '') return;
    requestConfiguration({ ...metadata, source, message });
    setText('');
    onSent?.();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    event.stopPropagation();
    if (event.key === 'Enter') {
      event.preventDefault();
      send();
    }
  };

  const lit = focused || text !== '';
  return (
    <div
      className="flex items-center gap-2 rounded-lg px-2.5 py-1.5"
      style={{ border: `1px solid ${lit ? indicatorColor : palette.border2}`, background: palette.surface }}
    >
      <span
        aria-hidden
        className="inline-block h-2 w-2 shrink-0 rounded-[2px]"
        style={{ background: indicatorColor }}
      />
      <TextInput
        label={placeholder}
        value={text}
        placeholder={placeholder}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={onKeyDown}
        onFocus={() => setFocused(true)}
        onBlur={() => setFocused(false)}
        className="min-w-0 flex-1 bg-transparent text-[13px] outline-none"
      />
      <button
        type="button"
        aria-label="Send to Olvy"
        disabled={message === ''}
        onClick={send}
        className="cursor-pointer text-sm disabled:cursor-default disabled:opacity-30"
        style={{ color: indicatorColor }}
      >
        →
      </button>
    </div>
  );
}
