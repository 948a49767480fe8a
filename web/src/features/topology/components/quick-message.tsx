// The message field beside a hovered card: a message straight to that member.
import { Send } from 'lucide-react';
import { useState, type KeyboardEvent } from 'react';
import { Field } from '../../../components/ui';
import { palette, surfaces } from '../../../lib/kit';

export const TOPOLOGY_CHAT_EVENT = 'olvy-topology-chat';

export interface QuickMessageProps {
  readonly name: string;
  readonly left: number;
  readonly top: number;
  /** Voice is talking to this member: typing waits. */
  readonly voiceBusy: boolean;
  readonly onHover: (inside: boolean) => void;
  readonly onFocusChange: (focused: boolean) => void;
  readonly onClose: () => void;
}

export function QuickMessage({ name, left, top, voiceBusy, onHover, onFocusChange, onClose }: QuickMessageProps) {
  const [draft, setDraft] = useState('');
  const send = () => {
    const message = draft.trim();
    if (!message) return;
    window.dispatchEvent(new CustomEvent(TOPOLOGY_CHAT_EVENT, { detail: { agentSlug: name.toLowerCase(), message } }));
    setDraft('');
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      send();
    } else if (event.key === 'Escape') {
      setDraft('');
      onClose();
    }
  };
  return (
    <div
      className="absolute flex w-[240px] items-end gap-1.5 rounded-xl p-2"
      style={{ left, top, background: surfaces.dropdown.background, border: `1px solid ${palette.border2}` }}
      onMouseDown={(event) => event.stopPropagation()}
      onMouseEnter={() => onHover(true)}
      onMouseLeave={() => onHover(false)}
    >
      <Field
        label={`Message ${name}`}
        className="min-w-0 flex-1"
        style={{ padding: '6px 8px', fontSize: 13 }}
        value={draft}
        disabled={voiceBusy}
        placeholder={voiceBusy ? `You're talking to ${name} through voice` : `Message ${name}...`}
        onChange={(event) => setDraft(event.target.value)}
        onKeyDown={onKeyDown}
        onFocus={() => onFocusChange(true)}
        onBlur={() => onFocusChange(false)}
      />
      <button
        type="button"
        aria-label={`Send to ${name}`}
        className="mb-1 cursor-pointer rounded p-1.5 disabled:cursor-default disabled:opacity-40"
        style={{ color: palette.accent }}
        disabled={voiceBusy || draft.trim() === ''}
        onClick={send}
      >
        <Send size={14} aria-hidden="true" />
      </button>
    </div>
  );
}
