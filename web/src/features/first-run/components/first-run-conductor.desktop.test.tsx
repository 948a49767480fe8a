// The machine step inside the desktop app, resumed after a reload: what the
// browsers and the permission rows report decides whether "Enter your world"
// or "Continue anyway" lets the user on, and which reminder Olvy leaves.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import type { ComponentType } from 'react';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { installFakeBridge, type FakeBridge } from '../../../test/fake-bridge';
import { ManualClock, memoryStorage } from '../../../test/fakes';
import { BROWSER_FOLLOWUP, MACHINE_FOLLOWUP } from '../hooks/machine-readiness';
import type { BrowserStepState, FirstRunConductorProps } from './first-run-conductor';

type Reading = (on: boolean | null) => void;

let host: FakeBridge;
let FirstRunConductor: ComponentType<FirstRunConductorProps>;
let useFirstRunStore: typeof import('../hooks/first-run-store').useFirstRunStore;
let useAuthStore: typeof import('../../../stores/auth-store').useAuthStore;
let useNotificationStore: typeof import('../../../stores/notification-store').useNotificationStore;

beforeAll(() => {
  host = installFakeBridge();
});
// Fresh modules for each case: the host's platform is asked once per page.
beforeEach(async () => {
  vi.resetModules();
  ({ FirstRunConductor } = await import('./first-run-conductor'));
  ({ useFirstRunStore } = await import('../hooks/first-run-store'));
  ({ useAuthStore } = await import('../../../stores/auth-store'));
  ({ useNotificationStore } = await import('../../../stores/notification-store'));
});
afterAll(() => host.remove());

// Stand-ins for the machine feature's parts: the test says what each reports.
let reportBrowsers: (state: BrowserStepState) => void = () => undefined;
const readings = new Map<string, Reading>();
const active = new Map<string, boolean>();
const parts = {
  BrowserStep: ({ onStateChange }: { onStateChange: (state: BrowserStepState) => void }) => {
    reportBrowsers = onStateChange;
    return null;
  },
  MicrophoneRow: ({ onReading }: { onReading: Reading }) => {
    readings.set('Hearing you', onReading);
    return <div role="group" aria-label="Hearing you" />;
  },
  PermissionRow: (props: { title: string; active: boolean; onReading: Reading }) => {
    readings.set(props.title, props.onReading);
    active.set(props.title, props.active);
    return <div role="group" aria-label={props.title} />;
  },
};

const CONTINUE = 'Continue anyway — Olvy will remind you to finish this';

async function resumeMachineStep(os: string) {
  host.handle('host_platform', () => ({ os, arch: 'x86_64' }));
  const user = { id: 'u1', email: 'u1@x.test', onboarding_complete: true };
  useAuthStore.setState({ user: user as never, isAuthenticated: true, jwt: 'j' });
  cloud.use(
    http.get(at('/user/profile'), () => HttpResponse.json({ user })),
    http.post(at('/onboarding/first-message'), () => HttpResponse.json({ ok: true })),
  );
  readings.clear();
  active.clear();
  // The greeting was sent before: the arrival finishes at once.
  const local = memoryStorage({ olvy_first_run_machine_pending_u1: '1', olvy_first_message_sent_u1: '1' });
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <FirstRunConductor parts={parts as never} clock={new ManualClock()} local={local} session={memoryStorage()} />
    </QueryClientProvider>,
  );
  await screen.findByText('Give Olvy her hands, eyes and ears.');
  await waitFor(() => expect(host.calls.some((c) => c.cmd === 'host_platform')).toBe(true));
  return local;
}

const browsers = (chosen: string[], more: Partial<BrowserStepState> = {}): BrowserStepState => ({
  chosen: new Set(chosen),
  safariDone: false,
  extensionConnected: false,
  accessOn: true,
  ...more,
});
const report = (state: BrowserStepState) => act(() => reportBrowsers(state));
const read = (values: Record<string, boolean>) =>
  act(() => Object.entries(values).forEach(([title, on]) => readings.get(title)?.(on)));
const enter = () => screen.getByRole('button', { name: 'Enter your world' });
const followUps = () =>
  useNotificationStore.getState().notifications.filter((n: { id: string }) => n.id === 'machine-setup-followup');

// The first case also loads the setup's modules.
describe('the machine step in the desktop app', { timeout: 20_000 }, () => {
  it.each([
    [
      'linux',
      'the microphone off and everything else ready',
      browsers(['safari'], { safariDone: true }),
      MACHINE_FOLLOWUP,
    ],
    ['windows', 'Chrome chosen, access on and the extension unpaired', browsers(['chrome']), BROWSER_FOLLOWUP],
  ])(
    'on %s with %s offers only "Continue anyway", and the arrival leaves the reminder',
    async (os, _case, state, notice) => {
      const local = await resumeMachineStep(os);
      await report(state);
      await read({ 'Hearing you': os === 'linux' ? false : true });
      expect(enter()).toBeDisabled();
      fireEvent.click(screen.getByRole('button', { name: CONTINUE }));
      await waitFor(() => expect(useFirstRunStore.getState().done).toBe(true));
      expect(followUps()).toMatchObject([{ type: 'info', agentName: 'Olvy', summary: notice }]);
      expect(local.get('olvy_first_run_machine_pending_u1')).toBeNull();
    },
  );

  it('on macOS shows the three rows, the screen rows active only with access on, and holds Chrome until it pairs', async () => {
    await resumeMachineStep('macos');
    await report(browsers(['chrome', 'safari'], { safariDone: true, accessOn: false }));
    expect(screen.getAllByRole('group').map((g) => g.getAttribute('aria-label'))).toEqual([
      'Permissions',
      'Reading the screen',
      'Seeing the screen',
      'Hearing you',
    ]);
    expect([active.get('Reading the screen'), active.get('Seeing the screen')]).toEqual([false, false]);
    await report(browsers(['chrome', 'safari'], { safariDone: true }));
    expect([active.get('Reading the screen'), active.get('Seeing the screen')]).toEqual([true, true]);
    await read({ 'Reading the screen': true, 'Seeing the screen': true, 'Hearing you': true });
    // Every permission on and Chrome not paired: neither way on.
    expect(enter()).toBeDisabled();
    expect(screen.queryByRole('button', { name: CONTINUE })).toBeNull();
    await report(browsers(['safari'], { safariDone: true }));
    expect(enter()).toBeEnabled();
    await report(browsers(['chrome', 'safari'], { safariDone: true, extensionConnected: true }));
    expect(enter()).toBeEnabled();
    fireEvent.click(enter());
    await waitFor(() => expect(useFirstRunStore.getState().done).toBe(true));
    expect(followUps()).toEqual([]);
  });

  it('with no browser chosen shows no permission rows and no way on', async () => {
    await resumeMachineStep('macos');
    await report(browsers([]));
    expect(screen.queryByRole('group', { name: 'Permissions' })).toBeNull();
    expect(enter()).toBeDisabled();
    expect(screen.queryByRole('button', { name: CONTINUE })).toBeNull();
  });
});
