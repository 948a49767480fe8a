// The dialog's header: the lead's dot and "Olvy", or another member's colour
// chip, name (renamed in place), kind and status; then the close button.
import { X } from 'lucide-react';
import { useRef, useState, type KeyboardEvent } from 'react';
import { ApiError } from '../../../lib/cloud/api-error';
import { palette } from '../../../lib/kit';
import { updateHelper, useRefreshHelper } from '../api/helper';
import { isBot, type ConfigMember } from '../hooks/config-rules';
import { ColorChip } from './identity-tab';

const RENAME_FAILED = "Couldn't rename — please try again.";
export const WORKING_GREEN = '#10b981';

/** At least 80 px, 9 px a character. */
export const renameWidth = (text: string) => Math.max(80, text.length * 9);

function RenameField({ member, onRenamed }: { member: ConfigMember; onRenamed: (name: string) => void }) {
  const [name, setName] = useState(member.name);
  const [editing, setEditing] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const field = useRef<HTMLInputElement>(null);
  const busy = useRef(false);
  const refresh = useRefreshHelper(member.id);

  const cancel = () => {
    setEditing(false);
    setError(null);
  };

  const save = async () => {
    if (busy.current) return;
    const next = name.trim();
    if (next === '' || next === member.name) {
      setName(member.name);
      cancel();
      return;
    }
    busy.current = true;
    try {
      await updateHelper(member.id, { name: next });
      onRenamed(next);
      void refresh();
      cancel();
    } catch (failure) {
      setError(failure instanceof ApiError && failure.detail ? failure.detail : RENAME_FAILED);
      field.current?.focus();
    } finally {
      busy.current = false;
    }
  };

  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      void save();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      setName(member.name);
      cancel();
    }
  };

  if (!editing) {
    return (
      <button
        type="button"
        title="Click to rename"
        onClick={() => {
          setName(member.name);
          setEditing(true);
        }}
        className="truncate text-left text-[14px] font-semibold"
        style={{ color: palette.heading }}
      >
        {member.name}
      </button>
    );
  }
  return (
    <span className="flex items-center gap-2">
      <input
        ref={field}
        autoFocus
        aria-label="Name"
        value={name}
        onChange={(event) => setName(event.target.value)}
        onKeyDown={onKey}
        onBlur={() => void save()}
        className="rounded px-1.5 py-0.5 text-[14px] font-semibold outline-none"
        style={{
          width: renameWidth(name),
          background: 'rgba(255,255,255,0.06)',
          border: `1px solid ${palette.border2}`,
          color: palette.heading,
        }}
      />
      {error && (
        <span role="alert" className="text-[11.5px]" style={{ color: palette.red }}>
          {error}
        </span>
      )}
    </span>
  );
}

export interface MemberHeaderProps {
  readonly member: ConfigMember;
  readonly lead: boolean;
  readonly color: string;
  readonly onClose: () => void;
  readonly onRenamed: (name: string) => void;
}

export function MemberHeader({ member, lead, color, onClose, onRenamed }: MemberHeaderProps) {
  const working = member.status === 'working';
  return (
    <div className="flex min-w-0 flex-1 items-center gap-2.5">
      {lead ? (
        <>
          <span
            aria-hidden
            className="rounded-full"
            style={{ width: 10, height: 10, background: color, boxShadow: `0 0 8px ${color}` }}
          />
          <span className="text-[14px] font-semibold" style={{ color: palette.heading }}>
            Olvy
          </span>
        </>
      ) : (
        <>
          <ColorChip color={color} />
          <span className="flex min-w-0 flex-col">
            <RenameField member={member} onRenamed={onRenamed} />
            <span className="text-[11px]" style={{ color: palette.muted }}>
              {isBot(member) ? 'Bot' : 'Companion'}
            </span>
          </span>
          <span
            className="rounded-full px-2 py-0.5 text-[10.5px] font-semibold"
            style={{
              color: working ? WORKING_GREEN : palette.muted,
              background: working ? `${WORKING_GREEN}1f` : 'rgba(255,255,255,0.06)',
            }}
          >
            {working ? 'Working' : 'Idle'}
          </span>
        </>
      )}
      <button
        type="button"
        aria-label="Close"
        onClick={onClose}
        className="ml-auto rounded p-1 text-white/60 hover:bg-white/10 hover:text-white/95"
      >
        <X size={14} aria-hidden />
      </button>
    </div>
  );
}
