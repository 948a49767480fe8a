// The organization's users and seats: invitations with a temporary password,
// roles, the tabs each user sees, and removal.
import { useState } from 'react';
import { Button } from '../../../components/ui';
import { userMessage } from '../../../lib/cloud/api-error';
import { palette } from '../../../lib/kit';
import { useTeam } from '../api/team';
import { seatsLine } from '../hooks/team-rules';
import { InvitePanel, type InviteOutcome } from './invite-panel';
import { MemberRow } from './member-row';

export function TeamView() {
  const team = useTeam();
  const [inviting, setInviting] = useState(false);
  const [outcome, setOutcome] = useState<InviteOutcome | null>(null);
  const [tabsFor, setTabsFor] = useState<string | null>(null);
  // A failed read says so, in place of the list and the seat line.
  const failure = team.isError ? userMessage(team.error) : null;
  const data = failure ? undefined : team.data;

  return (
    <div className="flex h-full min-h-0 flex-col gap-5 overflow-y-auto px-6 py-5">
      <header className="flex items-center justify-between gap-4">
        <div>
          <h1 className="text-xl font-semibold" style={{ color: palette.heading }}>
            Team
          </h1>
          {data ? (
            <p className="text-sm" style={{ color: palette.muted }}>
              {seatsLine(data)}
            </p>
          ) : null}
        </div>
        <Button
          onClick={() => {
            setInviting((open) => !open);
            setOutcome(null);
          }}
        >
          Add Member
        </Button>
      </header>
      {inviting ? <InvitePanel outcome={outcome} onOutcome={setOutcome} onClose={() => setInviting(false)} /> : null}
      {team.isPending ? (
        <p className="text-sm" style={{ color: palette.muted }}>
          Loading...
        </p>
      ) : null}
      {failure ? (
        <p role="alert" className="text-sm" style={{ color: palette.red }}>
          {failure}
        </p>
      ) : null}
      {data ? (
        <ul aria-label="Team members" className="flex flex-col divide-y divide-white/10">
          {data.members.map((user) => (
            <MemberRow
              key={user.id}
              user={user}
              tabsOpen={tabsFor === user.id}
              onTabs={() => setTabsFor((open) => (open === user.id ? null : user.id))}
            />
          ))}
        </ul>
      ) : null}
    </div>
  );
}
