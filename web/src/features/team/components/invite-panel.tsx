// The invitation panel: an e-mail, an optional name and a role; the result
// (the temporary password, shown once) or the failure in the same place.
import { useState } from 'react';
import { Button } from '../../../components/ui';
import { userMessage } from '../../../lib/cloud/api-error';
import { palette } from '../../../lib/kit';
import { useInvite, type Invitation } from '../api/team';
import { ROLE_CHOICES, roleLabel } from '../hooks/team-rules';
import { FIELD, fieldStyle, PANEL, panelStyle } from './look';

export type InviteOutcome = { readonly ok: Invitation } | { readonly failure: string };

export function InvitePanel({
  outcome,
  onOutcome,
  onClose,
}: {
  readonly outcome: InviteOutcome | null;
  readonly onOutcome: (outcome: InviteOutcome) => void;
  readonly onClose: () => void;
}) {
  const [email, setEmail] = useState('');
  const [name, setName] = useState('');
  const [role, setRole] = useState<string>('member');
  const invite = useInvite();
  const trimmed = email.trim();

  const submit = () => {
    if (trimmed === '' || invite.isPending) return;
    const given = name.trim();
    invite.mutate(
      { email: trimmed, ...(given ? { name: given } : {}), role },
      {
        onSuccess: (answer) => {
          setEmail('');
          setName('');
          onOutcome({ ok: answer });
        },
        onError: (error) => onOutcome({ failure: userMessage(error, "Couldn't send that invite. Try again.") }),
      },
    );
  };

  return (
    <section aria-label="Invite team member" className={PANEL} style={panelStyle}>
      <h2 className="text-sm font-semibold" style={{ color: palette.heading }}>
        Invite team member
      </h2>
      <div className="flex flex-wrap gap-2">
        <input
          type="email"
          value={email}
          onChange={(event) => setEmail(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') submit();
          }}
          placeholder="Email address"
          aria-label="Email address"
          className={`${FIELD} min-w-56 flex-1`}
          style={fieldStyle}
        />
        <input
          value={name}
          onChange={(event) => setName(event.target.value)}
          placeholder="Name (optional)"
          aria-label="Name (optional)"
          className={`${FIELD} min-w-40 flex-1`}
          style={fieldStyle}
        />
        <select
          value={role}
          onChange={(event) => setRole(event.target.value)}
          aria-label="Role"
          className="rounded-md px-2 py-2 text-sm"
          style={{ ...fieldStyle, background: palette.page }}
        >
          {ROLE_CHOICES.map((choice) => (
            <option key={choice.value} value={choice.value}>
              {choice.label}
            </option>
          ))}
        </select>
      </div>
      <div className="flex gap-2">
        <Button onClick={submit} disabled={trimmed === ''} busy={invite.isPending} busyLabel="Inviting...">
          Send Invite
        </Button>
        <Button variant="secondary" onClick={onClose}>
          Cancel
        </Button>
      </div>
      {outcome && 'ok' in outcome ? (
        <div role="status" className="flex flex-col gap-1 text-sm" style={{ color: palette.body }}>
          <p style={{ color: palette.green }}>
            Invited {outcome.ok.email} as {roleLabel(outcome.ok.role)}
          </p>
          <p>
            Temporary password: <code className="select-all">{outcome.ok.tempPassword}</code>
          </p>
          <p style={{ color: palette.muted }}>
            Share this with the team member. They&apos;ll be prompted to change it on first login.
          </p>
        </div>
      ) : null}
      {outcome && 'failure' in outcome ? (
        <p role="alert" className="text-sm" style={{ color: palette.red }}>
          {outcome.failure}
        </p>
      ) : null}
    </section>
  );
}
