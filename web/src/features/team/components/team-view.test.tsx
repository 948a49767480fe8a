import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';
import { createQueryClient } from '../../../lib/query-client';
import { useNotificationStore } from '../../../stores/notification-store';
import { at, cloud } from '../../../test/cloud';
import { NAV_TAB_SCOPES } from '../hooks/team-rules';
import { TeamView } from './team-view';

const GRACE = {
  id: 'u-grace',
  name: 'Grace Acme',
  email: 'grace@acme.test',
  role: 'owner',
  user_type: 'owner',
  is_current_user: true,
  nav_scopes: null,
};
const OWNER = { ...GRACE, id: 'u-owner', name: 'Olive Owner', email: 'olive@acme.test', is_current_user: false };
const ADMIN_ME = { ...GRACE, id: 'u-me', role: 'admin', user_type: 'member' };
const MEMBER = {
  id: 'u/member 1',
  name: 'team Member',
  email: 'member@acme.test',
  role: 'member',
  user_type: 'member',
  is_current_user: false,
  nav_scopes: null,
};

interface Sent {
  readonly method: string;
  readonly path: string;
  readonly body: unknown;
}

/** Serves the team; writes are recorded and answered as the test says. */
function serveTeam(members: object[] = [GRACE, MEMBER], writes: { status?: number } = {}) {
  const sent: Sent[] = [];
  let reads = 0;
  const record = async (request: Request) => {
    const url = new URL(request.url);
    const text = await request.text();
    sent.push({
      method: request.method,
      path: url.pathname.replace(/^.*?\/team/, '/team'),
      body: text ? JSON.parse(text) : null,
    });
  };
  const answer = (body: object) =>
    writes.status
      ? HttpResponse.json({ detail: 'That is not allowed.' }, { status: writes.status })
      : HttpResponse.json(body);
  cloud.use(
    http.get(at('/team/members'), () => {
      reads += 1;
      return HttpResponse.json({ members, seats_used: members.length, seats_max: 10 });
    }),
    http.post(at('/team/invite'), async ({ request }) => {
      await record(request);
      const body = sent.at(-1)?.body as { email: string; role: string };
      return answer({ email: body.email, role: body.role, temp_password: 'Tmp-7f3k-Q9' });
    }),
    http.patch(at('/team/members/*'), async ({ request }) => {
      await record(request);
      return answer({ ok: true });
    }),
    http.delete(at('/team/members/*'), async ({ request }) => {
      await record(request);
      return answer({ ok: true });
    }),
  );
  return { sent, reads: () => reads };
}

function show() {
  const client = createQueryClient();
  render(
    <QueryClientProvider client={client}>
      <TeamView />
    </QueryClientProvider>,
  );
}

const row = (name: string) => screen.findByRole('listitem', { name });

describe('the team view', () => {
  it('lists the users with the seats; the current user and the owner get their role and no controls', async () => {
    serveTeam([GRACE, OWNER, MEMBER]);
    show();
    expect(screen.getByText('Loading...')).toBeInTheDocument();
    expect(await screen.findByText('3 / 10 seats used')).toBeInTheDocument();
    const me = await row('Grace Acme');
    expect(me).toHaveTextContent('(you)');
    expect(me).toHaveTextContent('grace@acme.test');
    for (const name of ['Grace Acme', 'Olive Owner']) {
      const line = await row(name);
      expect(within(line).queryAllByRole('button')).toEqual([]);
      expect(within(line).queryByRole('combobox')).toBeNull();
      expect(line).toHaveTextContent('Admin');
    }
    const member = await row('team Member');
    expect(within(member).getByText('T')).toBeInTheDocument();
    expect(within(member).getByRole('button', { name: 'Tabs' })).toBeInTheDocument();
    expect(within(member).getByRole('button', { name: 'Remove member' })).toHaveAttribute('title', 'Remove member');
    expect(within(member).getByRole('combobox')).toHaveValue('member');
  });

  it('gives an admin who is the current user no controls on their own row either', async () => {
    serveTeam([ADMIN_ME, MEMBER]);
    show();
    const me = await row('Grace Acme');
    expect(within(me).queryByRole('button', { name: 'Tabs' })).toBeNull();
    expect(me).toHaveTextContent('Admin');
  });

  it('reads 0 / 10 seats from an answer without seats', async () => {
    cloud.use(http.get(at('/team/members'), () => HttpResponse.json({ members: [] })));
    show();
    expect(await screen.findByText('0 / 10 seats used')).toBeInTheDocument();
  });

  it('says so when the list cannot be read, in place of the list and the seats', async () => {
    cloud.use(
      http.get(at('/team/members'), () => HttpResponse.json({ detail: 'Team service is down.' }, { status: 503 })),
    );
    show();
    expect(await screen.findByRole('alert')).toHaveTextContent('Team service is down.');
    expect(screen.queryByText(/seats used/)).toBeNull();
    expect(screen.queryByRole('list', { name: 'Team members' })).toBeNull();
  });

  it('invites without a name key, shows the temporary password once, and keeps the role for the next invitation', async () => {
    const user = userEvent.setup();
    const { sent, reads } = serveTeam();
    show();
    await screen.findByText('2 / 10 seats used');
    await user.click(screen.getByRole('button', { name: 'Add Member' }));
    const panel = screen.getByRole('region', { name: 'Invite team member' });
    const send = within(panel).getByRole('button', { name: 'Send Invite' });
    expect(send).toBeDisabled();
    await user.type(within(panel).getByLabelText('Email address'), '   ');
    expect(send).toBeDisabled();
    await user.type(within(panel).getByLabelText('Email address'), 'a@b.co  {Enter}');
    expect(await within(panel).findByText('Invited a@b.co as Member')).toBeInTheDocument();
    expect(panel).toHaveTextContent('Temporary password: Tmp-7f3k-Q9');
    expect(panel).toHaveTextContent(
      "Share this with the team member. They'll be prompted to change it on first login.",
    );
    expect(sent[0]).toEqual({ method: 'POST', path: '/team/invite', body: { email: 'a@b.co', role: 'member' } });
    expect(within(panel).getByLabelText('Email address')).toHaveValue('');
    await waitFor(() => expect(reads()).toBe(2));

    await user.selectOptions(within(panel).getByLabelText('Role'), 'admin');
    await user.type(within(panel).getByLabelText('Email address'), 'c@d.co');
    await user.type(within(panel).getByLabelText('Name (optional)'), '  Cy  ');
    await user.click(send);
    expect(await within(panel).findByText('Invited c@d.co as Admin')).toBeInTheDocument();
    expect(sent[1]?.body).toEqual({ email: 'c@d.co', name: 'Cy', role: 'admin' });
    expect(within(panel).getByLabelText('Name (optional)')).toHaveValue('');
    await user.type(within(panel).getByLabelText('Email address'), 'e@f.co{Enter}');
    await waitFor(() => expect(sent[2]?.body).toEqual({ email: 'e@f.co', role: 'admin' }));

    // "Add Member" closes the panel and forgets the result; opened again, no result shows.
    await user.click(screen.getByRole('button', { name: 'Add Member' }));
    expect(screen.queryByRole('region', { name: 'Invite team member' })).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Add Member' }));
    expect(screen.queryByText(/Temporary password/)).toBeNull();
  });

  it('shows a refused invitation in the panel, with a fallback sentence', async () => {
    const user = userEvent.setup();
    serveTeam(undefined, { status: 409 });
    show();
    await screen.findByText('2 / 10 seats used');
    await user.click(screen.getByRole('button', { name: 'Add Member' }));
    const panel = screen.getByRole('region', { name: 'Invite team member' });
    await user.type(within(panel).getByLabelText('Email address'), 'a@b.co{Enter}');
    expect(await within(panel).findByRole('alert')).toHaveTextContent('That is not allowed.');
    expect(panel).not.toHaveTextContent('Temporary password');
    // The typed address stays, to send again.
    expect(within(panel).getByLabelText('Email address')).toHaveValue('a@b.co');

    cloud.use(http.post(at('/team/invite'), () => HttpResponse.json({}, { status: 400 })));
    await user.click(within(panel).getByRole('button', { name: 'Send Invite' }));
    await waitFor(() =>
      expect(within(panel).getByRole('alert')).toHaveTextContent("Couldn't send that invite. Try again."),
    );
  });

  it('switches one tab off for a user who sees every tab, sending the eleven others, then reloads', async () => {
    const user = userEvent.setup();
    const { sent, reads } = serveTeam();
    show();
    const member = await row('team Member');
    await user.click(within(member).getByRole('button', { name: 'Tabs' }));
    const tabs = within(member).getByRole('region', { name: 'Visible Tabs' });
    expect(within(tabs).getAllByRole('switch')).toHaveLength(12);
    expect(within(tabs).getByRole('switch', { name: 'Calendar' })).toHaveTextContent('ON');
    await user.click(within(tabs).getByRole('switch', { name: 'Calendar' }));
    await waitFor(() => expect(sent).toHaveLength(1));
    expect(sent[0]).toEqual({
      method: 'PATCH',
      path: '/team/members/u%2Fmember%201/scopes',
      body: { nav_scopes: NAV_TAB_SCOPES.map((tab) => tab.id).filter((id) => id !== 'calendar') },
    });
    await waitFor(() => expect(reads()).toBe(2));
  });

  it("shows a limited user's tabs, and opens one user's panel at a time", async () => {
    const user = userEvent.setup();
    const other = { ...MEMBER, id: 'u-2', name: 'Other', nav_scopes: ['world', 'calendar'] };
    serveTeam([GRACE, MEMBER, other]);
    show();
    const member = await row('team Member');
    const second = await row('Other');
    await user.click(within(member).getByRole('button', { name: 'Tabs' }));
    await user.click(within(second).getByRole('button', { name: 'Tabs' }));
    expect(within(member).queryByRole('region', { name: 'Visible Tabs' })).toBeNull();
    const tabs = within(second).getByRole('region', { name: 'Visible Tabs' });
    const on = within(tabs)
      .getAllByRole('switch')
      .filter((s) => s.getAttribute('aria-checked') === 'true')
      .map((s) => s.getAttribute('aria-label'));
    expect(on).toEqual(['Dashboard', 'Calendar']);
    expect(within(tabs).getByRole('switch', { name: 'Settings' })).toHaveTextContent('OFF');
  });

  it('changes a role and removes a user at once, reloading after each', async () => {
    const user = userEvent.setup();
    const { sent, reads } = serveTeam();
    show();
    const member = await row('team Member');
    await user.selectOptions(within(member).getByRole('combobox'), 'admin');
    await waitFor(() => expect(reads()).toBe(2));
    await user.click(within(member).getByRole('button', { name: 'Remove member' }));
    await waitFor(() => expect(reads()).toBe(3));
    expect(sent).toEqual([
      { method: 'PATCH', path: '/team/members/u%2Fmember%201/role', body: { role: 'admin' } },
      { method: 'DELETE', path: '/team/members/u%2Fmember%201', body: null },
    ]);
  });

  it('fails silently on a refused role, tab or removal change: no reload, no notice', async () => {
    const user = userEvent.setup();
    const { sent, reads } = serveTeam(undefined, { status: 403 });
    show();
    const member = await row('team Member');
    await user.selectOptions(within(member).getByRole('combobox'), 'admin');
    await user.click(within(member).getByRole('button', { name: 'Tabs' }));
    await user.click(within(member).getByRole('switch', { name: 'Settings' }));
    await user.click(within(member).getByRole('button', { name: 'Remove member' }));
    await waitFor(() => expect(sent).toHaveLength(3));
    await waitFor(() => expect(within(member).getByRole('button', { name: 'Remove member' })).toBeEnabled());
    expect(reads()).toBe(1);
    expect(useNotificationStore.getState().notifications).toEqual([]);
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
