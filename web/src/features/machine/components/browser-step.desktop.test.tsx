// The browser part of the first-run machine step inside the desktop shell:
// choosing a browser turns machine access on, Safari is ready on the user's
// word, Chrome once the extension has paired.
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import type { ComponentType } from 'react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { HostError, installFakeBridge, type FakeBridge } from '../../../test/fake-bridge';

let host: FakeBridge;
let queryClient: QueryClient;
let BrowserStep: ComponentType<{ onReadyChange?: (ready: boolean) => void }>;

beforeAll(async () => {
  host = installFakeBridge();
  vi.resetModules();
  ({ queryClient } = await import('../../../lib/query-client'));
  ({ BrowserStep } = await import('./browser-step'));
});
afterAll(() => host.remove());
afterEach(() => vi.unstubAllEnvs());

let accessOn: boolean;
let keepOff: boolean;
let accessSent: boolean[];
let readiness: boolean[];

beforeEach(() => {
  queryClient.clear();
  host.calls.length = 0;
  accessOn = false;
  keepOff = false;
  accessSent = [];
  readiness = [];
  cloud.use(
    http.get(at('/local-actions/access'), () => HttpResponse.json({ enabled: accessOn })),
    http.post(at('/local-actions/access'), async ({ request }) => {
      const { enabled } = (await request.json()) as { enabled: boolean };
      accessSent.push(enabled);
      if (!keepOff) accessOn = enabled;
      return HttpResponse.json({ enabled });
    }),
  );
  host.handle('host_platform', () => ({ os: 'macos', arch: 'x86_64' }));
  host.handle('chromium_pairing_code', () => '617204');
  host.handle('chromium_status', () => ({ connected: false, browser: null }));
  host.handle('plugin:shell|open', () => null);
});

async function renderStep() {
  render(
    <QueryClientProvider client={queryClient}>
      <BrowserStep onReadyChange={(ready) => readiness.push(ready)} />
    </QueryClientProvider>,
  );
  await waitFor(() => expect(queryClient.getQueryState(['local-machine-access'])?.status).toBe('success'));
}
const box = (name: string) => screen.getByRole('checkbox', { name });
const lastReadiness = () => readiness.at(-1);
const bridgeRow = () => screen.getByRole('group', { name: 'The Olvy OS Browser Bridge' });

describe('the browsers of the first-run step', () => {
  it.each([
    { label: 'off', on: false, name: 'Safari', sent: [true] },
    { label: 'off', on: false, name: 'Chrome', sent: [true] },
    { label: 'on', on: true, name: 'Safari', sent: [] },
  ])('with machine access $label, choosing $name sends $sent', async ({ on, name, sent }) => {
    accessOn = on;
    await renderStep();
    fireEvent.click(box(name));
    expect(box(name)).toHaveAttribute('aria-checked', 'true');
    await waitFor(() => expect(accessSent).toEqual(sent));
  });

  it('turns machine access on when a browser is cleared while it is off', async () => {
    // Each change is kept off again elsewhere, so the step sees access off both times.
    keepOff = true;
    await renderStep();
    fireEvent.click(box('Safari'));
    await waitFor(() => expect(accessSent).toEqual([true]));
    await waitFor(() => expect(queryClient.isFetching({ queryKey: ['local-machine-access'] })).toBe(0));
    fireEvent.click(box('Safari'));
    expect(box('Safari')).toHaveAttribute('aria-checked', 'false');
    await waitFor(() => expect(accessSent).toEqual([true, true]));
  });

  it('offers Safari and Chrome on a Mac, and is not ready with none chosen', async () => {
    await renderStep();
    expect(screen.getAllByRole('checkbox').map((b) => b.getAttribute('aria-label'))).toEqual(['Safari', 'Chrome']);
    expect(screen.getByText('A short guided setup, nothing to install')).toBeInTheDocument();
    expect(screen.getByText('Uses the Olvy OS Browser Bridge')).toBeInTheDocument();
    expect(lastReadiness()).toBe(false);
  });

  it('holds Safari back until "I\'ve done these"', async () => {
    await renderStep();
    fireEvent.click(box('Safari'));
    const panel = screen.getByRole('group', { name: 'Safari — four small steps' });
    expect(
      within(panel)
        .getAllByRole('listitem')
        .map((item) => item.firstChild?.textContent),
    ).toEqual([
      "Open Safari's settings",
      'Turn on the developer features',
      'Allow Olvy to drive Safari',
      'Say yes once when asked',
    ]);
    expect(within(panel).getByText('Done with all four?')).toBeInTheDocument();
    expect(lastReadiness()).toBe(false);
    fireEvent.click(within(panel).getByRole('button', { name: "I've done these" }));
    expect(within(panel).getByText('Safari is set up.')).toBeInTheDocument();
    expect(within(panel).getByText('Set up')).toBeInTheDocument();
    expect(lastReadiness()).toBe(true);
    // Nothing native is asked for Safari.
    expect(host.calls.filter((c) => c.cmd !== 'host_platform')).toEqual([]);
  });

  it('holds Chrome back until the extension connects', async () => {
    vi.stubEnv('VITE_OLVY_EXTENSION_STORE_URL', 'https://extensions.example.test/olvy-bridge');
    await renderStep();
    fireEvent.click(box('Chrome'));
    await waitFor(() => expect(accessOn).toBe(true));
    await waitFor(() => expect(bridgeRow()).not.toHaveAttribute('data-dimmed'));
    await waitFor(() => expect(within(bridgeRow()).getByText('617204')).toBeInTheDocument());
    expect(
      within(bridgeRow()).getByText(
        "Click the extension's icon, paste the code, press Pair. This finishes on its own.",
      ),
    ).toBeInTheDocument();
    fireEvent.click(within(bridgeRow()).getByRole('button', { name: 'Get the extension' }));
    await waitFor(() =>
      expect(host.calls.filter((c) => c.cmd === 'plugin:shell|open').map((c) => c.args)).toEqual([
        { path: 'https://extensions.example.test/olvy-bridge' },
      ]),
    );
    expect(lastReadiness()).toBe(false);

    act(() => host.emit('browser-extension-status', { connected: true, browser: 'chrome' }));
    expect(within(bridgeRow()).getByText('Chrome paired')).toBeInTheDocument();
    expect(within(bridgeRow()).queryByRole('button', { name: 'Get the extension' })).toBeNull();
    await waitFor(() => expect(lastReadiness()).toBe(true));
  });

  it('is ready with both only once Safari is confirmed and Chrome paired', async () => {
    host.handle('chromium_status', () => ({ connected: true, browser: null }));
    accessOn = true;
    await renderStep();
    fireEvent.click(box('Chrome'));
    await waitFor(() => expect(within(bridgeRow()).getByText('Browser paired')).toBeInTheDocument());
    await waitFor(() => expect(lastReadiness()).toBe(true));
    fireEvent.click(box('Safari'));
    expect(lastReadiness()).toBe(false);
    fireEvent.click(screen.getByRole('button', { name: "I've done these" }));
    expect(lastReadiness()).toBe(true);
  });

  it('says why there is no code, as the machine pane does', async () => {
    host.handle('chromium_pairing_code', () => {
      throw new HostError('');
    });
    accessOn = true;
    await renderStep();
    fireEvent.click(box('Chrome'));
    await waitFor(() =>
      expect(
        within(bridgeRow()).getByText("Couldn't start the browser connection — is another copy of Olvy OS running?"),
      ).toBeInTheDocument(),
    );
    expect(within(bridgeRow()).queryByText('Starting')).toBeNull();
    expect(lastReadiness()).toBe(false);
  });

  it('shows "Starting" while the code is awaited, and no store button without a store address', async () => {
    accessOn = true;
    await renderStep();
    fireEvent.click(box('Chrome'));
    expect(within(bridgeRow()).getByText('Starting')).toBeInTheDocument();
    expect(within(bridgeRow()).queryByRole('button', { name: 'Get the extension' })).toBeNull();
    await waitFor(() => expect(within(bridgeRow()).getByText('617204')).toBeInTheDocument());
    expect(within(bridgeRow()).queryByText('Starting')).toBeNull();
  });
});
