// The machine pane's browser row inside the desktop shell: the badge follows
// the host's status and the extension's events, the code line says why there
// is no code, and the row stays usable while machine access is off.
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, render, screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import type { ComponentType } from 'react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { HostError, installFakeBridge, type FakeBridge } from '../../../test/fake-bridge';

let host: FakeBridge;
let queryClient: QueryClient;
let MachinePane: ComponentType;
let bridgeNative: typeof import('../api/browser-bridge').bridgeNative;

beforeAll(async () => {
  host = installFakeBridge();
  vi.resetModules();
  ({ queryClient } = await import('../../../lib/query-client'));
  ({ MachinePane } = await import('./machine-pane'));
  ({ bridgeNative } = await import('../api/browser-bridge'));
});
afterAll(() => host.remove());
afterEach(() => vi.restoreAllMocks());

const HEADING = 'Chrome & other browsers';
const FALLBACK = "Couldn't start the browser connection — is another copy of Olvy OS running?";
let accessOn: boolean;

beforeEach(() => {
  queryClient.clear();
  host.calls.length = 0;
  accessOn = true;
  cloud.use(
    http.get(at('/local-actions/access'), () => HttpResponse.json({ enabled: accessOn })),
    http.get(at('/local-actions/companions'), () => HttpResponse.json({ companions: [] })),
  );
  host.handle('host_platform', () => ({ os: 'macos', arch: 'x86_64' }));
  host.handle('local_platform_capabilities', () => ({ os: 'macos', os_permissions: false, act: false }));
  host.handle('chromium_pairing_code', () => '482913');
  host.handle('chromium_status', () => ({ connected: false, browser: null }));
});

function renderPane() {
  return render(
    <QueryClientProvider client={queryClient}>
      <MachinePane />
    </QueryClientProvider>,
  );
}
const row = () => screen.getByRole('group', { name: HEADING });
const codeText = () => row().querySelector('[data-pairing-code]')?.textContent;

describe('the browser row of the machine pane', () => {
  it.each([
    [{ connected: true, browser: 'chrome' }, 'Chrome paired'],
    [{ connected: true, browser: 'edge' }, 'Edge paired'],
    [{ connected: true, browser: null }, 'paired'],
    [{ connected: true }, 'paired'],
    [{ connected: false, browser: 'chrome' }, 'not paired'],
  ])('reads the host status %j as "%s"', async (status, badge) => {
    host.handle('chromium_status', () => status);
    renderPane();
    await waitFor(() => expect(within(row()).getByText(badge)).toBeInTheDocument());
  });

  it('is the last row, and follows the extension until the pane closes', async () => {
    let stopped = 0;
    const listen = bridgeNative.listen;
    vi.spyOn(bridgeNative, 'listen').mockImplementation(async (callback) => {
      const stop = await listen(callback);
      return () => {
        stopped += 1;
        stop();
      };
    });
    const view = renderPane();
    expect(await screen.findByRole('group', { name: HEADING })).toBeInTheDocument();
    const groups = screen.getAllByRole('group');
    expect(groups.at(-1)).toBe(row());
    expect(
      within(row()).getByText(
        "Safari works on its own. For Chrome, Edge, Brave, Arc or Opera, install the Olvy OS extension and pair it with this code — it lets Olvy use the browser you're already signed into.",
      ),
    ).toBeInTheDocument();
    expect(
      within(row()).getByText(
        "Click the extension's icon in your browser, paste the code, press Pair. Nothing leaves this Mac: the extension only ever talks to Olvy OS on this machine.",
      ),
    ).toBeInTheDocument();
    expect(within(row()).queryByText(/A new code every time/)).toBeNull();
    await waitFor(() => expect(codeText()).toBe('482913'));
    await waitFor(() => expect(within(row()).getByText('not paired')).toBeInTheDocument());
    act(() => host.emit('browser-extension-status', { connected: true, browser: 'brave' }));
    expect(within(row()).getByText('Brave paired')).toBeInTheDocument();
    act(() => host.emit('browser-extension-status', { connected: false, browser: null }));
    expect(within(row()).getByText('not paired')).toBeInTheDocument();
    expect(stopped).toBe(0);
    view.unmount();
    expect(stopped).toBe(1);
  });

  it.each([
    ['', FALLBACK],
    ['The relay port 52719 is taken.', 'The relay port 52719 is taken.'],
  ])('shows why there is no code when the host fails with %j', async (failure, shown) => {
    host.handle('chromium_pairing_code', () => {
      throw new HostError(failure);
    });
    renderPane();
    await screen.findByRole('group', { name: HEADING });
    expect(codeText()).toBe('starting…');
    await waitFor(() => expect(codeText()).toBe(shown));
  });

  it('is dimmed while machine access is off, yet still pairs', async () => {
    accessOn = false;
    renderPane();
    await waitFor(() => expect(screen.getByRole('switch', { name: 'Machine access' })).toBeEnabled());
    expect(row()).toHaveAttribute('data-dimmed', 'true');
    await waitFor(() => expect(codeText()).toBe('482913'));
    act(() => host.emit('browser-extension-status', { connected: true, browser: 'chrome' }));
    expect(within(row()).getByText('Chrome paired')).toBeInTheDocument();
  });

  it('is not dimmed while machine access is on', async () => {
    renderPane();
    await waitFor(() =>
      expect(screen.getByRole('switch', { name: 'Machine access' })).toHaveAttribute('aria-checked', 'true'),
    );
    expect(row()).not.toHaveAttribute('data-dimmed');
  });
});
