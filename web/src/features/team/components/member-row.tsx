// One user of the team: who it is and, for users other than oneself and the
// owner, the role selector, the visible-tabs button and removal.
import { Trash2 } from 'lucide-react';
import { palette } from '../../../lib/kit';
import { useMemberChange, type MemberChange } from '../api/team';
import { avatarLetter, canManage, ROLE_CHOICES, roleLabel, type TeamUser } from '../hooks/team-rules';
import { SMALL_BUTTON, smallButtonStyle } from './look';
import { VisibleTabsPanel } from './visible-tabs-panel';

export function MemberRow({
  user,
  tabsOpen,
  onTabs,
}: {
  readonly user: TeamUser;
  readonly tabsOpen: boolean;
  readonly onTabs: () => void;
}) {
  const change = useMemberChange();
  const manageable = canManage(user);
  const removing = change.isPending && change.variables.kind === 'remove';
  const apply = (next: MemberChange) => change.mutate(next);
  const known = ROLE_CHOICES.some((choice) => choice.value === user.role);

  return (
    <li aria-label={user.name || user.email} className="flex flex-col gap-2 py-3">
      <div className="flex items-center gap-3">
        <span
          aria-hidden
          className="flex h-9 w-9 shrink-0 items-center justify-center rounded-full text-sm font-semibold"
          style={{ background: 'rgba(255,109,0,0.14)', color: palette.soft }}
        >
          {avatarLetter(user.name)}
        </span>
        <div className="min-w-0 flex-1">
          <p className="truncate text-sm" style={{ color: palette.heading }}>
            {user.name}
            {user.is_current_user ? (
              <span className="ml-1.5 text-xs" style={{ color: palette.muted }}>
                (you)
              </span>
            ) : null}
          </p>
          <p className="truncate text-xs" style={{ color: palette.muted }}>
            {user.email}
          </p>
        </div>
        {manageable ? (
          <div className="flex items-center gap-2">
            <select
              value={known ? user.role : ''}
              onChange={(event) => apply({ kind: 'role', id: user.id, role: event.target.value })}
              aria-label={`Role of ${user.name || user.email}`}
              className="rounded-md px-2 py-1 text-xs"
              style={{ ...smallButtonStyle, background: palette.page }}
            >
              {known ? null : <option value="">{roleLabel(user.role)}</option>}
              {ROLE_CHOICES.map((choice) => (
                <option key={choice.value} value={choice.value}>
                  {choice.label}
                </option>
              ))}
            </select>
            <button
              type="button"
              aria-expanded={tabsOpen}
              onClick={onTabs}
              className={SMALL_BUTTON}
              style={smallButtonStyle}
            >
              Tabs
            </button>
            <button
              type="button"
              title="Remove member"
              aria-label="Remove member"
              disabled={removing}
              onClick={() => apply({ kind: 'remove', id: user.id })}
              className="rounded-md p-1.5 disabled:opacity-40"
              style={{ color: palette.red }}
            >
              <Trash2 size={14} />
            </button>
          </div>
        ) : (
          <span className="text-xs" style={{ color: palette.secondary }}>
            {roleLabel(user.role)}
          </span>
        )}
      </div>
      {manageable && tabsOpen ? (
        <VisibleTabsPanel user={user} onToggle={(scopes) => apply({ kind: 'scopes', id: user.id, scopes })} />
      ) : null}
    </li>
  );
}
