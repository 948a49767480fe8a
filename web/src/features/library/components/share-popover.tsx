// "Share this artifact": its link and the people of the account it is shared with.
import { useEffect, useRef, type ReactNode, type RefObject } from 'react';
import { Loader2 } from 'lucide-react';
import { systemClock } from '../../../lib/clock';
import { palette, surfaces } from '../../../lib/kit';
import { useArtifactSharing } from '../api/sharing';
import { formatRelative } from '../hooks/formats';
import { useShareActions, type ShareEnv } from '../hooks/use-share-actions';
import { Spinner } from './spinner';

export interface SharePopoverProps {
  readonly artifactId: string;
  readonly onClose: () => void;
  /** The button that opened it: a press there is not a press outside. */
  readonly anchor?: RefObject<HTMLElement | null>;
  readonly env?: ShareEnv;
}

function SectionTitle({ children }: { readonly children: string }) {
  return (
    <h4 className="mt-3 mb-1 text-[10px] font-semibold uppercase tracking-wider" style={{ color: palette.muted }}>
      {children}
    </h4>
  );
}

function ActionButton({
  label,
  busy,
  onClick,
  children,
}: {
  readonly label?: string;
  readonly busy: boolean;
  readonly onClick: () => void;
  readonly children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      disabled={busy}
      onClick={onClick}
      className="inline-flex items-center gap-1 rounded px-2 py-0.5 text-[11px]"
      style={{ border: `1px solid ${palette.border2}`, color: palette.secondary }}
    >
      {busy && <Loader2 size={11} className="animate-spin" aria-hidden />}
      {children}
    </button>
  );
}

function useOutsidePress(
  onClose: () => void,
  inside: RefObject<HTMLElement | null>,
  anchor?: RefObject<HTMLElement | null>,
) {
  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      const target = event.target as Node | null;
      if (target && (inside.current?.contains(target) || anchor?.current?.contains(target))) return;
      onClose();
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [onClose, inside, anchor]);
}

export function SharePopover({ artifactId, onClose, anchor, env }: SharePopoverProps) {
  const ref = useRef<HTMLDivElement | null>(null);
  useOutsidePress(onClose, ref, anchor);
  const sharing = useArtifactSharing(artifactId);
  const actions = useShareActions(artifactId, env);
  const now = (env?.clock ?? systemClock).now();
  const ago = (iso: string) => formatRelative(iso, now, '');

  let body: ReactNode;
  if (sharing.isPending) body = <Spinner />;
  else if (sharing.isError) body = <p style={{ color: palette.red }}>Couldn't load sharing for this artifact.</p>;
  else {
    const { link, people, addable } = sharing.data;
    const created = link ? ago(link.createdAt) : '';
    body = (
      <>
        <SectionTitle>Link</SectionTitle>
        {link ? (
          <div className="flex flex-col gap-1.5">
            <p style={{ color: palette.secondary }}>
              Anyone with the link can view this{created !== '' && ` — created ${created}`}.
            </p>
            <div className="flex gap-1.5">
              <ActionButton busy={actions.busy === 'copy'} onClick={() => void actions.copyLink()}>
                Copy link
              </ActionButton>
              <ActionButton busy={actions.busy === 'revoke'} onClick={() => void actions.revoke()}>
                Revoke
              </ActionButton>
            </div>
          </div>
        ) : (
          <div className="flex items-center justify-between gap-2">
            <p style={{ color: palette.muted }}>Not shared by link yet.</p>
            <ActionButton busy={actions.busy === 'create'} onClick={() => void actions.createLink()}>
              Create link
            </ActionButton>
          </div>
        )}
        {actions.copied && (
          <p className="mt-1" style={{ color: palette.green }}>
            Copied
          </p>
        )}
        <SectionTitle>People</SectionTitle>
        {people.length === 0 && <p style={{ color: palette.muted }}>Not shared with anyone yet.</p>}
        {people.length === 0 && addable.length === 0 && (
          <p style={{ color: palette.muted }}>No one else in your account yet.</p>
        )}
        <ul className="flex flex-col gap-1">
          {people.map((person) => (
            <li key={person.userId} className="flex items-center justify-between gap-2">
              <span style={{ color: palette.body }}>
                {person.name} <span style={{ color: palette.muted }}>added {ago(person.grantedAt)}</span>
              </span>
              <ActionButton
                label={`Remove ${person.name}`}
                busy={actions.busy === `remove:${person.userId}`}
                onClick={() => void actions.remove(person.userId)}
              >
                Remove
              </ActionButton>
            </li>
          ))}
          {addable.map((person) => (
            <li key={person.userId} className="flex items-center justify-between gap-2">
              <span style={{ color: palette.body }}>{person.name}</span>
              <ActionButton
                label={`Add ${person.name}`}
                busy={actions.busy === `add:${person.userId}`}
                onClick={() => void actions.add(person.userId)}
              >
                Add
              </ActionButton>
            </li>
          ))}
        </ul>
        {actions.failure !== null && (
          <p role="alert" className="mt-2" style={{ color: palette.red }}>
            {actions.failure}
          </p>
        )}
      </>
    );
  }

  return (
    <div
      ref={ref}
      role="dialog"
      aria-label="Share this artifact"
      className="absolute right-2 top-1 w-72 rounded-lg p-3 text-[12px] shadow-xl"
      style={{ ...surfaces.panel, border: `1px solid ${palette.border2}` }}
    >
      <h3 className="text-[12px] font-semibold" style={{ color: palette.heading }}>
        Share
      </h3>
      {body}
    </div>
  );
}
