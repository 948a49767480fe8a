// The machine pane inside the desktop shell, against the msw cloud and a fake host.
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import type { ComponentType } from 'react';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { HostError, installFakeBridge, type FakeBridge } from '../../../test/fake-bridge';
import type { useNotificationStore as NotificationStore } from '../../../stores/notification-store';

let host: FakeBridge;
let queryClient: QueryClient;
let MachinePane: ComponentType<{ Diagnostics?: ComponentType }>;
let notifications: typeof NotificationStore;

beforeAll(async () => {
  host = installFakeBridge();
  vi.resetModules();
  ({ queryClient } = await import('../../../lib/query-client'));
  ({ MachinePane } = await import('./machine-pane'));
  ({ useNotificationStore: notifications } = await import('../../../stores/notification-store'));
});
afterAll(() => host.remove());

interface CloudState {
  enabled: boolean;
  companions: { id: string; name: string; allowed: boolean; explicit: boolean }[];
  sent: string[];
  failChanges: boolean;
}
let state: CloudState;
let grants: { bundle_id: string; team_id: string; display_name: string; granted_at: string }[];
let permission: boolean;

const grantOf = (name: string, id = `com.example.${name.toLowerCase()}`) => ({
  bundle_id: id,
  team_id: 'T1',
  display_name: name,
  granted_at: '1700000000',
});

beforeEach(() => {
  queryClient.clear();
  notifications.setState({ notifications: [] });
  host.calls.length = 0;
  state = {
    enabled: false,
    companions: [
      { id: 'h1', name: 'Olvy', allowed: true, explicit: false },
      { id: 'h2', name: 'Juno', allowed: false, explicit: true },
    ],
    sent: [],
    failChanges: false,
  };
  grants = [grantOf('Sketchbook')];
  permission = false;
  cloud.use(
    http.get(at('/local-actions/access'), () => HttpResponse.json({ enabled: state.enabled })),
    http.post(at('/local-actions/access'), async ({ request }) => {
      const body = (await request.json()) as { enabled: boolean };
      state.sent.push(`access ${body.enabled}`);
      if (state.failChanges) return HttpResponse.json({ detail: 'nope' }, { status: 500 });
      state.enabled = body.enabled;
      return HttpResponse.json({ enabled: state.enabled });
    }),
    http.get(at('/local-actions/companions'), () => HttpResponse.json({ companions: state.companions })),
    http.post(at('/local-actions/companions/:id/access'), async ({ request, params }) => {
      const body = (await request.json()) as { enabled: boolean };
      state.sent.push(`companion ${String(params.id)} ${body.enabled}`);
      if (state.failChanges) return HttpResponse.json({ detail: 'nope' }, { status: 500 });
      return HttpResponse.json({});
    }),
  );
  host.handle('host_platform', () => ({ os: 'macos', arch: 'x86_64' }));
  host.handle('local_platform_capabilities', () => ({ os: 'macos', os_permissions: true, act: true }));
  host.handle('local_accessibility_status', () => permission);
  host.handle('local_screen_recording_status', () => true);
  host.handle('local_accessibility_request', () => false);
  host.handle('local_open_accessibility_settings', () => null);
  host.handle('local_list_app_grants', () => grants);
  host.handle('local_revoke_app', (args) => {
    grants = grants.filter((g) => g.bundle_id !== args.bundleId);
    return null;
  });
  host.handle('local_grant_app', (args) => {
    const granted = grantOf(String(args.app));
    grants = [...grants, granted];
    return granted;
  });
});

function Diagnostics() {
  return <p>the diagnostics block</p>;
}

async function renderPane() {
  render(
    <QueryClientProvider client={queryClient}>
      <MachinePane Diagnostics={Diagnostics} />
    </QueryClientProvider>,
  );
  await screen.findByText('Sketchbook');
  await screen.findByText('Juno');
}
const row = (name: string) => screen.getByRole('group', { name });
const hostCalls = (cmd: string) => host.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
const accessSwitch = () => screen.getByRole('switch', { name: 'Machine access' });

describe('the machine pane', () => {
  it('offers nothing to change while machine access is off', async () => {
    await renderPane();
    expect(screen.getByRole('heading', { name: 'This Mac' })).toBeInTheDocument();
    await waitFor(() => expect(within(row('macOS Accessibility')).getByText('not granted')).toBeInTheDocument());
    expect(within(row("Olvy's vision (Screen Recording)")).getByText('granted')).toBeInTheDocument();
    expect(accessSwitch()).toHaveAttribute('aria-checked', 'false');
    expect(screen.queryByRole('button', { name: 'Enable' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Open System Settings' })).toBeNull();
    for (const name of ['Olvy may reach this computer', 'Juno may reach this computer']) {
      expect(screen.getByRole('switch', { name })).toBeDisabled();
    }
    expect(screen.queryByPlaceholderText('App name, e.g. Pages')).toBeNull();
    for (const name of ['macOS Accessibility', 'Who can see this Mac', 'Apps Olvy can control']) {
      expect(row(name)).toHaveAttribute('data-dimmed', 'true');
    }
    expect(row('Machine access')).not.toHaveAttribute('data-dimmed');
    expect(within(row('Who can see this Mac')).getByText('default')).toBeInTheDocument();
    expect(screen.getByText('the diagnostics block')).toBeInTheDocument();
  });

  it('turns machine access on, then offers the permission and the allow field', async () => {
    await renderPane();
    await waitFor(() => expect(accessSwitch()).toBeEnabled());
    fireEvent.click(accessSwitch());
    await waitFor(() => expect(accessSwitch()).toHaveAttribute('aria-checked', 'true'));
    expect(state.sent).toEqual(['access true']);
    const accessibility = row('macOS Accessibility');
    expect(
      within(accessibility).getByText('Enable shows the system prompt and adds Olvy OS to the Accessibility list.'),
    ).toBeInTheDocument();
    fireEvent.click(within(accessibility).getByRole('button', { name: 'Enable' }));
    expect(
      within(accessibility).getByText(
        'If no dialog appeared, macOS already lists Olvy OS in Accessibility — flip its toggle in System Settings. This row updates on its own.',
      ),
    ).toBeInTheDocument();
    fireEvent.click(within(accessibility).getByRole('button', { name: 'Open System Settings' }));
    await waitFor(() => expect(hostCalls('local_open_accessibility_settings')).toHaveLength(1));
    expect(hostCalls('local_accessibility_request')).toHaveLength(1);
    // Screen Recording is on: no buttons on its row.
    expect(within(row("Olvy's vision (Screen Recording)")).queryByRole('button')).toBeNull();
    // The row reads the permission again on its own and drops its buttons once it is on.
    permission = true;
    await waitFor(() => expect(within(accessibility).getByText('granted')).toBeInTheDocument(), { timeout: 4000 });
    expect(within(accessibility).queryByRole('button')).toBeNull();
    expect(screen.getByPlaceholderText('App name, e.g. Pages')).toBeInTheDocument();
    expect(screen.getByRole('switch', { name: 'Juno may reach this computer' })).toBeEnabled();
  });

  it('says so in a notification when a cloud change fails, and shows what the cloud holds', async () => {
    state.enabled = true;
    state.failChanges = true;
    await renderPane();
    await waitFor(() => expect(accessSwitch()).toHaveAttribute('aria-checked', 'true'));
    const cases: [() => HTMLElement, string, string][] = [
      [accessSwitch, 'access false', "Couldn't change machine access. The switch is unchanged — try again."],
      [
        () => screen.getByRole('switch', { name: 'Juno may reach this computer' }),
        'companion h2 true',
        "Couldn't change that access. It's unchanged — try again.",
      ],
    ];
    for (const [control, sent, summary] of cases) {
      await waitFor(() => expect(control()).toBeEnabled());
      fireEvent.click(control());
      await waitFor(() => expect(notifications.getState().notifications[0]?.summary).toBe(summary));
      expect(state.sent.at(-1)).toBe(sent);
      expect(notifications.getState().notifications[0]).toMatchObject({
        type: 'failure',
        agentName: 'System',
        id: expect.stringMatching(/^machine-access-error-\d+$/),
      });
    }
    expect(accessSwitch()).toHaveAttribute('aria-checked', 'true');
  });

  it('shows "couldn\'t load" when machine access cannot be read', async () => {
    cloud.use(http.get(at('/local-actions/access'), () => HttpResponse.json({}, { status: 500 })));
    // The cache's own retries would only delay the answer.
    queryClient.setQueryDefaults(['local-machine-access'], { retry: false });
    await renderPane();
    await within(row('Machine access')).findByText("couldn't load");
    expect(screen.queryByRole('switch', { name: 'Machine access' })).toBeNull();
    queryClient.setQueryDefaults(['local-machine-access'], { retry: undefined });
  });

  it('reloads the switch and the companions when a card granted access', async () => {
    await renderPane();
    await waitFor(() => expect(accessSwitch()).toHaveAttribute('aria-checked', 'false'));
    state.enabled = true;
    state.companions = [...state.companions, { id: 'h3', name: 'Pax', allowed: true, explicit: true }];
    window.dispatchEvent(new Event('olvy-machine-access-changed'));
    await waitFor(() => expect(accessSwitch()).toHaveAttribute('aria-checked', 'true'));
    await screen.findByText('Pax');
  });

  it('pages the companions four at a time', async () => {
    state.companions = ['A', 'B', 'C', 'D', 'E', 'F'].map((name) => ({
      id: name,
      name,
      allowed: true,
      explicit: true,
    }));
    render(
      <QueryClientProvider client={queryClient}>
        <MachinePane />
      </QueryClientProvider>,
    );
    await screen.findByText('A');
    const names = () =>
      within(row('Who can see this Mac'))
        .getAllByRole('listitem')
        .map((item) => item.textContent);
    expect(names()).toEqual(['A', 'B', 'C', 'D']);
    fireEvent.click(within(row('Who can see this Mac')).getByRole('button', { name: 'Next page' }));
    expect(names()).toEqual(['E', 'F']);
  });
});

describe('apps Olvy can control', () => {
  beforeEach(() => {
    state.enabled = true;
  });

  it('revokes a grant and drops it from the list', async () => {
    await renderPane();
    fireEvent.click(screen.getByRole('button', { name: 'Revoke Sketchbook' }));
    await waitFor(() => expect(screen.queryByText('Sketchbook')).toBeNull());
    expect(hostCalls('local_revoke_app')).toEqual([{ bundleId: 'com.example.sketchbook' }]);
    expect(
      screen.getByText(
        'None yet. Olvy asks before she drives an app for the first time — allow it there, and it shows up here to revoke any time.',
      ),
    ).toBeInTheDocument();
  });

  it("shows a failed revocation's text on its row", async () => {
    grants = [grantOf('Sketchbook'), grantOf('Pages', 'com.apple.iWork.Pages')];
    host.handle('local_revoke_app', () => {
      throw new HostError('Could not save the app grants: disk full');
    });
    await renderPane();
    fireEvent.click(screen.getByRole('button', { name: 'Revoke Pages' }));
    const alert = await screen.findByRole('alert');
    expect(alert).toHaveTextContent('Could not save the app grants: disk full');
    expect(alert.closest('li')).toHaveTextContent('Pages');
    expect(screen.getByText('Sketchbook')).toBeInTheDocument();
  });

  it('allows an app by its trimmed name and clears the field', async () => {
    await renderPane();
    const field = await screen.findByPlaceholderText('App name, e.g. Pages');
    expect(screen.getByRole('button', { name: 'Allow' })).toBeDisabled();
    fireEvent.change(field, { target: { value: '   ' } });
    expect(screen.getByRole('button', { name: 'Allow' })).toBeDisabled();
    fireEvent.change(field, { target: { value: '  Notes ' } });
    fireEvent.submit(field.closest('form')!);
    await screen.findByText('Notes');
    expect(hostCalls('local_grant_app')).toEqual([{ app: 'Notes' }]);
    expect(field).toHaveValue('');
  });

  it.each([
    ['the host says why', 'No running app matches "Nope".', 'No running app matches "Nope".'],
    ['the host gives no text', '', "Couldn't allow that app — is it running?"],
  ])('shows why an allow failed when %s', async (_label, error, shown) => {
    host.handle('local_grant_app', () => {
      throw new HostError(error);
    });
    await renderPane();
    const field = await screen.findByPlaceholderText('App name, e.g. Pages');
    fireEvent.change(field, { target: { value: 'Nope' } });
    fireEvent.click(screen.getByRole('button', { name: 'Allow' }));
    expect(await screen.findByText(shown)).toBeInTheDocument();
    expect(field).toHaveValue('Nope');
  });
});
