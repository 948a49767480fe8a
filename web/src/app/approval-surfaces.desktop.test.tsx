// Consent cards inside the desktop shell: native grant requests become cards
// of the card stack (toasts for a business workspace), and each card answers
// the host once, waits for macOS where it must, and closes itself a moment later.
import { act, fireEvent, render, screen } from '@testing-library/react';
import type { QueryClient } from '@tanstack/react-query';
import type { ComponentType } from 'react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { HostError, installFakeBridge, type FakeBridge } from '../test/fake-bridge';
import { http, HttpResponse } from 'msw';
import { at, cloud, makeJwt } from '../test/cloud';
import type { useNotificationStore as NotificationStore } from '../stores/notification-store';
import type { useAuthStore as AuthStore } from '../stores/auth-store';

let host: FakeBridge;
let ApprovalSurfaces: ComponentType;
let notifications: typeof NotificationStore;
let auth: typeof AuthStore;
let queryClient: QueryClient;

const PROTECTED = 'That folder cannot be granted — it is a protected location.';
const MACOS_TEXT =
  "macOS didn't turn it on. If no prompt appeared, macOS has already listed Olvy OS — the switch is in System Settings.";

// The host's end of the bridge is there before the page modules load.
beforeAll(async () => {
  host = installFakeBridge();
  vi.resetModules();
  ({ ApprovalSurfaces } = await import('./approval-surfaces'));
  ({ useNotificationStore: notifications } = await import('../stores/notification-store'));
  ({ useAuthStore: auth } = await import('../stores/auth-store'));
  ({ queryClient } = await import('../lib/query-client'));
  const { startGrantRequests } = await import('../features/machine/hooks/grant-listener');
  startGrantRequests();
  // A second start must not add a second listener.
  startGrantRequests();
});
afterAll(() => host.remove());

beforeEach(() => {
  vi.useFakeTimers();
  host.calls.length = 0;
  notifications.setState({ notifications: [] });
  auth.setState({ jwt: null });
  host.handle('host_platform', () => ({ os: 'macos', arch: 'x86_64' }));
  host.handle('local_grant_request_respond', () => null);
});
afterEach(() => vi.useRealTimers());

// Advances the clock, then lets the host's answers due at the new time arrive.
const flush = (ms = 0) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
    for (let i = 0; i < 3; i += 1) await vi.advanceTimersByTimeAsync(0);
  });
/** The fake host answers on a zero-delay timer, which the fake clock runs a tick later. */
const HOST_ANSWER_MS = 5;
const answers = () => host.calls.filter((c) => c.cmd === 'local_grant_request_respond').map((c) => c.args);
const calls = (cmd: string) => host.calls.filter((c) => c.cmd === cmd).length;
const card = () => screen.getByRole('alertdialog');

async function request(payload: Record<string, unknown>) {
  host.emit('olvy-grant-request', payload);
  await flush();
}

const foo = { nonce: 'n1', kind: 'app', subject: 'com.x.Foo', bundle_id: 'com.x.Foo', display_name: 'Foo', action: '' };
const folder = {
  nonce: 'f1',
  kind: 'folder',
  subject: '/srv/Reports',
  bundle_id: '',
  display_name: 'Reports',
  action: 'save a.txt',
  actor: 'Juno',
};
const accessibility = {
  nonce: 'a1',
  kind: 'accessibility',
  subject: '',
  bundle_id: '',
  display_name: 'Accessibility',
  action: 'click on this Mac',
  actor: 'Pax',
};

describe('consent cards', () => {
  it('makes one card for two requests of the same app in another case, and "Allow" answers it', async () => {
    queryClient.setQueryData(['local-app-grants'], []);
    render(<ApprovalSurfaces />);
    await request(foo);
    await request({ ...foo, nonce: 'n2', subject: 'com.x.foo', bundle_id: 'com.x.foo' });
    expect(notifications.getState().notifications.map((n) => n.id)).toEqual(['app-grant-n1']);
    expect(screen.getAllByRole('alertdialog')).toHaveLength(1);
    expect(card()).toHaveAccessibleName('A companion — A companion wants to control Foo.');
    fireEvent.click(screen.getByRole('button', { name: 'Allow A companion to use Foo' }));
    await flush();
    expect(answers()).toEqual([{ nonce: 'n1', allow: true }]);
    expect(screen.getByText('Allowed')).toBeInTheDocument();
    expect(notifications.getState().notifications[0]).toMatchObject({ resolved: true, resolvedResult: 'approved' });
    // The lists of granted apps read the grant file again.
    expect(queryClient.getQueryState(['local-app-grants'])?.isInvalidated).toBe(true);
    // Once answered, the same app asks again with a card of its own.
    await request({ ...foo, nonce: 'n3' });
    expect(notifications.getState().notifications.map((n) => n.id)).toEqual(['app-grant-n3', 'app-grant-n1']);
    await flush(2000);
    expect(screen.getAllByRole('alertdialog')).toHaveLength(1);
    expect(screen.getByRole('button', { name: 'Allow A companion to use Foo' })).toBeInTheDocument();
  });

  it('shows a refused folder answer as "Not now" with its text and closes after 6 s', async () => {
    host.handle('local_grant_request_respond', () => {
      throw new HostError(PROTECTED);
    });
    render(<ApprovalSurfaces />);
    await request(folder);
    expect(card()).toHaveAccessibleName('Juno — Juno wants access to the folder Reports — to save a.txt.');
    expect(
      screen.getByText('Allowing lets Juno use the folder Reports. Turn it off later in Settings → This Mac.'),
    ).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Allow Juno to use the folder Reports' }));
    await flush();
    expect(answers()).toEqual([{ nonce: 'f1', allow: true }]);
    expect(screen.getByText('Not now')).toBeInTheDocument();
    expect(screen.getByText(PROTECTED)).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Open System Settings' })).toBeNull();
    expect(notifications.getState().notifications[0]).toMatchObject({ resolvedResult: 'denied' });
    await flush(5998);
    expect(screen.queryByRole('alertdialog')).not.toBeNull();
    await flush(2);
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('waits 90 s for macOS, then refuses natively and offers System Settings', async () => {
    host.handle('local_accessibility_request', () => false);
    host.handle('local_accessibility_status', () => false);
    host.handle('local_open_accessibility_settings', () => null);
    render(<ApprovalSurfaces />);
    await request(accessibility);
    fireEvent.click(screen.getByRole('button', { name: 'Turn on macOS Accessibility for Olvy OS' }));
    await flush();
    expect(screen.getByText('Waiting for macOS…')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Turn on macOS Accessibility for Olvy OS' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Not now' })).toBeDisabled();
    await flush(89_000);
    expect(answers()).toEqual([]);
    expect(calls('local_accessibility_status')).toBe(89);
    await flush(1000);
    expect(calls('local_accessibility_status')).toBe(90);
    // The host answers each read a moment later.
    await flush(HOST_ANSWER_MS);
    expect(answers()).toEqual([{ nonce: 'a1', allow: false }]);
    expect(screen.getByText('Not now')).toBeInTheDocument();
    expect(screen.getByText(MACOS_TEXT)).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Open System Settings' }));
    await flush();
    expect(calls('local_open_accessibility_settings')).toBe(1);
  });

  it('answers an OS card once macOS reports the switch on', async () => {
    let polls = 0;
    host.handle('local_screen_recording_request', () => false);
    host.handle('local_screen_recording_status', () => ++polls >= 3);
    render(<ApprovalSurfaces />);
    await request({ ...accessibility, nonce: 's1', kind: 'screen_recording', display_name: 'Screen Recording' });
    fireEvent.click(screen.getByRole('button', { name: 'Turn on macOS Screen Recording for Olvy OS' }));
    await flush(2000);
    expect(answers()).toEqual([]);
    await flush(1000 + HOST_ANSWER_MS);
    expect(answers()).toEqual([{ nonce: 's1', allow: true }]);
    expect(screen.getByText('Allowed')).toBeInTheDocument();
    await flush(2000);
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('answers an OS card at once when the request itself turns the permission on', async () => {
    host.handle('local_accessibility_request', () => true);
    render(<ApprovalSurfaces />);
    await request(accessibility);
    fireEvent.click(screen.getByRole('button', { name: 'Turn on macOS Accessibility for Olvy OS' }));
    await flush();
    expect(answers()).toEqual([{ nonce: 'a1', allow: true }]);
    expect(calls('local_accessibility_status')).toBe(0);
  });

  it('answers from the keyboard only inside the card', async () => {
    render(
      <>
        <input aria-label="Message" />
        <ApprovalSurfaces />
      </>,
    );
    await request(foo);
    const field = screen.getByRole('textbox', { name: 'Message' });
    field.focus();
    fireEvent.keyDown(field, { key: 'Enter' });
    fireEvent.keyDown(screen.getByRole('button', { name: 'Not now' }), { key: 'Enter' });
    await flush();
    expect(answers()).toEqual([]);
    fireEvent.keyDown(card(), { key: 'Enter' });
    await flush();
    expect(answers()).toEqual([{ nonce: 'n1', allow: true }]);
    // Escape on a second card declines it.
    await request({ ...foo, nonce: 'n4', subject: 'com.y.Bar', bundle_id: 'com.y.Bar', display_name: 'Bar' });
    const bar = screen.getByRole('alertdialog', { name: 'A companion — A companion wants to control Bar.' });
    fireEvent.keyDown(bar, { key: 'Escape' });
    await flush();
    expect(answers()).toEqual([
      { nonce: 'n1', allow: true },
      { nonce: 'n4', allow: false },
    ]);
  });

  it('ignores a second press while the first answer is on its way, and closes a plain "Not now" after 2 s', async () => {
    render(<ApprovalSurfaces />);
    await request(foo);
    fireEvent.click(screen.getByRole('button', { name: 'Not now' }));
    fireEvent.keyDown(card(), { key: 'Enter' });
    await flush();
    expect(answers()).toEqual([{ nonce: 'n1', allow: false }]);
    expect(screen.getByText('Not now')).toBeInTheDocument();
    await flush(1999);
    expect(screen.queryByRole('alertdialog')).not.toBeNull();
    await flush(1);
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('uses the toast footnote for a business workspace', async () => {
    auth.setState({ jwt: makeJwt({ tenant_type: 'business', org_slug: 'harbour' }) });
    render(<ApprovalSurfaces />);
    await request(foo);
    expect(screen.getByText('You can turn this off later in Settings → This Mac.')).toBeInTheDocument();
  });
});

describe('machine-access cards', () => {
  it('is pushed from the stream request and answered through the cloud', async () => {
    const { handleMachineAccessRequest } = await import('../features/machine/hooks/consent-requests');
    auth.setState({ jwt: makeJwt({ sub: 'u-sample' }) });
    const sent: string[] = [];
    cloud.use(
      http.post(at('/local-actions/access'), async ({ request: r }) => {
        sent.push(`access ${JSON.stringify(await r.json())}`);
        return HttpResponse.json({ enabled: true });
      }),
      http.post(at('/local-actions/companions/h1/access'), async ({ request: r }) => {
        sent.push(`companion ${JSON.stringify(await r.json())}`);
        return HttpResponse.json({});
      }),
    );
    const changed = vi.fn();
    window.addEventListener('olvy-machine-access-changed', changed);
    vi.useRealTimers();
    render(<ApprovalSurfaces />);
    await act(async () =>
      handleMachineAccessRequest(
        { request_id: 'r1', helper_id: 'h1', helper_name: 'Juno', needs: ['companion', 'switch'] },
        'this Mac',
      ),
    );
    expect(
      screen.getByText('Screen reading, clicks and typing on this Mac. Turn it off later in Settings → This Mac.'),
    ).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Allow Juno to use this Mac' }));
    await screen.findByText('Allowed — continuing…');
    expect(sent).toEqual(['access {"enabled":true}', 'companion {"enabled":true}']);
    expect(changed).toHaveBeenCalledTimes(1);
    window.removeEventListener('olvy-machine-access-changed', changed);
  });
});
