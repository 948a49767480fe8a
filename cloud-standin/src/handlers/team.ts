// The business tenant's team: its users with their roles and visible tabs, and
// the seats. Its signed-in user is the owner; "Team Member" is a member without
// an account here. An invitation makes an account that signs in with the
// temporary password it answers. Only an owner or an admin changes the team; a
// personal workspace has none.
import { randomBytes } from 'node:crypto';
import { noContent, objectBody, ok, refuse, textField } from '../http';
import type { Caller, Standin } from '../state';
import { addAccount } from './auth';
import { callerOf, type CallContext, type HandlerTable } from './types';

export const TEAM_PATH = '/team/members';
export const SEATS_MAX = 10;
export const TEAM_MEMBER_ID = 'a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c01';

interface TeamMember {
  readonly id: string;
  readonly name: string;
  readonly email: string;
  role: string;
  readonly user_type: string;
  nav_scopes: string[] | null;
}

const ROLES = new Set(['member', 'admin']);

function membersOf(standin: Standin, caller: Caller): TeamMember[] {
  if (caller.tenant.type !== 'business') refuse(403, 'Teams belong to business workspaces.');
  const store = standin.store(caller.tenant.id);
  const kept = store.document(TEAM_PATH);
  if (Array.isArray(kept)) return kept as TeamMember[];
  const owner = [...standin.users.values()].find((user) => user.tenantId === caller.tenant.id);
  const fresh: TeamMember[] = [
    ...(owner
      ? [
          {
            id: owner.id,
            name: typeof owner.profile.name === 'string' ? owner.profile.name : owner.email,
            email: owner.email,
            role: 'owner',
            user_type: 'owner',
            nav_scopes: null,
          },
        ]
      : []),
    {
      id: TEAM_MEMBER_ID,
      name: 'Team Member',
      email: 'member@acme.test',
      role: 'member',
      user_type: 'member',
      nav_scopes: null,
    },
  ];
  store.setDocument(TEAM_PATH, fresh);
  return fresh;
}

const answer = (members: readonly TeamMember[], caller: Caller) => ({
  members: members.map((member) => ({ ...member, is_current_user: member.id === caller.user.id })),
  seats_used: members.length,
  seats_max: SEATS_MAX,
});

/** The team of the caller, who must be its owner or an admin to change it. */
function manager(call: CallContext) {
  const caller = callerOf(call);
  const members = membersOf(call.standin, caller);
  const me = members.find((member) => member.id === caller.user.id);
  if (!me || (me.role !== 'owner' && me.role !== 'admin'))
    refuse(403, 'Only an owner or an admin can change the team.');
  return { caller, members };
}

/** The member a change names; the owner's place cannot be changed. */
function target(call: CallContext, members: readonly TeamMember[]): TeamMember {
  const member = members.find((m) => m.id === call.params.memberId);
  if (!member) refuse(404, 'No such team member.');
  if (member.user_type === 'owner') refuse(403, "The owner's place in the team cannot change.");
  return member;
}

function list(call: CallContext) {
  const caller = callerOf(call);
  return ok(answer(membersOf(call.standin, caller), caller));
}

function invite(call: CallContext) {
  const { caller, members } = manager(call);
  const fields = objectBody(call.body);
  const email = textField(fields, 'email').trim();
  if (!/^[^\s@]+@[^\s@]+$/.test(email)) refuse(400, 'Enter a valid email address.');
  const role = fields.role ?? 'member';
  if (typeof role !== 'string' || !ROLES.has(role)) refuse(400, 'The role is "member" or "admin".');
  const name = typeof fields.name === 'string' ? fields.name.trim() : '';
  if (members.length >= SEATS_MAX) refuse(409, `All ${SEATS_MAX} seats are taken.`);
  if (call.standin.userByEmail(email) || members.some((m) => m.email.toLowerCase() === email.toLowerCase())) {
    refuse(409, 'That email already belongs to an account.');
  }
  const tempPassword = randomBytes(9).toString('base64url');
  const user = addAccount(call.standin, {
    tenant_id: caller.tenant.id,
    email,
    password: tempPassword,
    name: name || email,
    email_verified: true,
  });
  members.push({ id: user.id, name: name || email, email, role, user_type: 'member', nav_scopes: null });
  call.standin.store(caller.tenant.id).setDocument(TEAM_PATH, members);
  return ok({ email, role, temp_password: tempPassword }, 201);
}

function setRole(call: CallContext) {
  const { caller, members } = manager(call);
  const member = target(call, members);
  const role = objectBody(call.body).role;
  if (typeof role !== 'string' || !ROLES.has(role)) refuse(400, 'The role is "member" or "admin".');
  member.role = role;
  call.standin.store(caller.tenant.id).setDocument(TEAM_PATH, members);
  return ok(member);
}

function setScopes(call: CallContext) {
  const { caller, members } = manager(call);
  const member = target(call, members);
  const fields = objectBody(call.body);
  const scopes = fields.nav_scopes;
  if (
    !('nav_scopes' in fields) ||
    (scopes !== null && !(Array.isArray(scopes) && scopes.every((s) => typeof s === 'string')))
  ) {
    refuse(400, 'The tabs are a list of tab ids, or null for every tab.');
  }
  member.nav_scopes = scopes === null ? null : [...new Set(scopes as string[])];
  call.standin.store(caller.tenant.id).setDocument(TEAM_PATH, members);
  return ok(member);
}

function remove(call: CallContext) {
  const { caller, members } = manager(call);
  const member = target(call, members);
  if (member.id === caller.user.id) refuse(403, 'You cannot remove yourself.');
  call.standin.store(caller.tenant.id).setDocument(
    TEAM_PATH,
    members.filter((m) => m.id !== member.id),
  );
  // The removed user's account goes too, so it can no longer sign in.
  call.standin.users.delete(member.id);
  return noContent;
}

export const teamHandlers: HandlerTable = {
  'team.members': { handle: list },
  'team.invite': { handle: invite },
  'team.setRole': { handle: setRole },
  'team.setScopes': { handle: setScopes },
  'team.remove': { handle: remove },
};
