import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { SYNCED_PORTAL_ID } from '../src/handlers/portals';
import { TEAM_MEMBER_ID } from '../src/handlers/team';
import { startTestStandin, type TestStandin } from './support/standin';

interface Member {
  id: string;
  name: string;
  email: string;
  role: string;
  user_type: string;
  is_current_user: boolean;
  nav_scopes: string[] | null;
}
interface Team {
  members: Member[];
  seats_used: number;
  seats_max: number;
}

describe("the business tenant's team", () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn('grace@acme.test');
  });
  afterEach(() => t.close());

  const team = () => t.direct.team.members<Team>();

  it('is the signed-in owner and "Team Member", on two of ten seats', async () => {
    const answer = await team();
    expect(answer).toMatchObject({ seats_used: 2, seats_max: 10 });
    expect(answer.members).toEqual([
      expect.objectContaining({ name: 'Grace Acme', role: 'owner', user_type: 'owner', is_current_user: true }),
      expect.objectContaining({
        id: TEAM_MEMBER_ID,
        name: 'Team Member',
        role: 'member',
        is_current_user: false,
        nav_scopes: null,
      }),
    ]);
  });

  it('invites a member whose account signs in with the temporary password, and who may not change the team', async () => {
    const invited = await t.direct.team.invite<{ email: string; role: string; temp_password: string }>({
      email: ' a@b.co ',
      role: 'member',
    });
    expect(invited).toMatchObject({ email: 'a@b.co', role: 'member' });
    expect(invited.temp_password.length).toBeGreaterThanOrEqual(12);
    const after = await team();
    expect(after.seats_used).toBe(3);
    expect(after.members.at(-1)).toMatchObject({ email: 'a@b.co', name: 'a@b.co', role: 'member' });
    // The journal never keeps the password in the clear.
    const journalled = (await t.control('/journal?operation=team.invite')).body.entries;
    expect(JSON.stringify(journalled)).not.toContain(invited.temp_password);

    const login = await t.api.auth.login({ email: 'a@b.co', password: invited.temp_password, device_id: 'dev-2' });
    t.session.jwt = login.jwt ?? null;
    expect((await team()).members.find((m) => m.is_current_user)?.email).toBe('a@b.co');
    for (const change of [
      () => t.direct.team.setRole(TEAM_MEMBER_ID, 'admin'),
      () => t.direct.team.setScopes(TEAM_MEMBER_ID, ['world']),
      () => t.direct.team.remove(TEAM_MEMBER_ID),
      () => t.direct.team.invite({ email: 'c@d.co', role: 'admin' }),
    ]) {
      await expect(change()).rejects.toMatchObject({ status: 403 });
    }
    await t.signIn('grace@acme.test');
    expect((await team()).members.find((m) => m.id === TEAM_MEMBER_ID)).toMatchObject({
      role: 'member',
      nav_scopes: null,
    });
  });

  it('changes a role and the visible tabs, and removes a member with their account', async () => {
    await t.direct.team.setRole(TEAM_MEMBER_ID, 'admin');
    await t.direct.team.setScopes(TEAM_MEMBER_ID, ['world', 'calendar']);
    expect((await team()).members[1]).toMatchObject({ role: 'admin', nav_scopes: ['world', 'calendar'] });
    await t.direct.team.setScopes(TEAM_MEMBER_ID, null);
    expect((await team()).members[1]?.nav_scopes).toBeNull();

    const { temp_password } = await t.direct.team.invite<{ temp_password: string }>({
      email: 'gone@b.co',
      role: 'admin',
    });
    const gone = (await team()).members.find((m) => m.email === 'gone@b.co');
    await t.direct.team.remove(gone?.id ?? '');
    expect((await team()).members.map((m) => m.email)).toEqual(['grace@acme.test', 'member@acme.test']);
    await expect(
      t.api.auth.login({ email: 'gone@b.co', password: temp_password, device_id: 'dev-3' }),
    ).rejects.toMatchObject({ status: 401 });
  });

  it.each([
    ['an unknown role', 400, () => ({ email: 'x@y.co', role: 'owner' })],
    ['a malformed email', 400, () => ({ email: 'not-an-email', role: 'member' })],
    ['an email that has an account', 409, () => ({ email: 'ada@harbour.test', role: 'member' })],
  ])('refuses an invitation with %s', async (_case, status, body) => {
    await expect(t.direct.team.invite(body())).rejects.toMatchObject({ status });
    expect((await team()).seats_used).toBe(2);
  });

  it("refuses changes to the owner's row, to unknown members and with malformed bodies", async () => {
    const owner = (await team()).members[0]?.id ?? '';
    await expect(t.direct.team.setRole(owner, 'member')).rejects.toMatchObject({ status: 403 });
    await expect(t.direct.team.remove(owner)).rejects.toMatchObject({ status: 403 });
    await expect(t.direct.team.setRole('nobody', 'member')).rejects.toMatchObject({ status: 404 });
    await expect(t.direct.team.setRole(TEAM_MEMBER_ID, 'owner')).rejects.toMatchObject({ status: 400 });
    const raw = await t.direct.team.setScopes(TEAM_MEMBER_ID, [3] as unknown as string[]).catch((e) => e);
    expect(raw).toMatchObject({ status: 400 });
  });

  it('is refused through the shared failure switch, and a personal workspace has no team', async () => {
    await t.control('/fail-next', { body: { operation: 'team.setScopes', status: 503 } });
    await expect(t.direct.team.setScopes(TEAM_MEMBER_ID, ['world'])).rejects.toMatchObject({ status: 503 });
    expect((await team()).members[1]?.nav_scopes).toBeNull();
    await t.signIn();
    await expect(team()).rejects.toMatchObject({ status: 403 });
  });
});

describe("the personal tenant's portals", () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(() => t.close());

  it('are one synced world with two recent audit events, one sent invite and one invitation to accept', async () => {
    const portals = await t.api.portals.list<{ id: string; status: string; is_host: boolean }[]>();
    expect(portals.map((p) => [p.status, p.is_host])).toEqual([
      ['synced', true],
      ['invited', true],
    ]);
    const pending = await t.api.portals.pending<{ status: string; is_host: boolean; partner_user_name: string }[]>();
    expect(pending).toEqual([
      expect.objectContaining({ status: 'invited', is_host: false, partner_user_name: 'Nadia North' }),
    ]);
    const events = await t.api.portals.getAudit<{ event_type: string; timestamp: string }[]>(SYNCED_PORTAL_ID);
    expect(events.map((e) => e.event_type)).toEqual(['file_viewed', 'portal_synced']);
    for (const event of events) expect(Date.now() - Date.parse(event.timestamp)).toBeGreaterThan(0);
    expect(await t.api.portals.getAudit(portals[1]?.id ?? '')).toEqual([]);
    await expect(t.api.portals.getAudit('nowhere')).rejects.toMatchObject({ status: 404 });
  });
});
