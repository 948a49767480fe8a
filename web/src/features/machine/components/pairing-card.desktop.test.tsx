// The extension's pairing card inside the desktop shell: a "pairing" request
// raises it, the first connection of the extension allows it, "Not now"
// declines it, and either way it answers once and closes 2 s later.
import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import type { ComponentType } from 'react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { HostError, installFakeBridge, type FakeBridge } from '../../../test/fake-bridge';
import type { useNotificationStore as NotificationStore } from '../../../stores/notification-store';
import type { usePairingCard as UsePairingCard } from '../hooks/use-pairing-card';

let host: FakeBridge;
let PairingCards: ComponentType;
let usePairingCard: typeof UsePairingCard;
let notifications: typeof NotificationStore;

beforeAll(async () => {
  host = installFakeBridge();
  vi.resetModules();
  ({ PairingCards } = await import('./pairing-cards'));
  ({ usePairingCard } = await import('../hooks/use-pairing-card'));
  ({ useNotificationStore: notifications } = await import('../../../stores/notification-store'));
  const { startGrantRequests } = await import('../hooks/grant-listener');
  startGrantRequests();
});
afterAll(() => host.remove());

beforeEach(() => {
  vi.useFakeTimers();
  host.calls.length = 0;
  notifications.setState({ notifications: [] });
  host.handle('host_platform', () => ({ os: 'macos', arch: 'x86_64' }));
  host.handle('local_grant_request_respond', () => null);
  host.handle('chromium_pairing_code', () => '482913');
});
afterEach(() => vi.useRealTimers());

const flush = (ms = 0) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
    for (let i = 0; i < 3; i += 1) await vi.advanceTimersByTimeAsync(0);
  });
const answers = () => host.calls.filter((c) => c.cmd === 'local_grant_request_respond').map((c) => c.args);
const dialog = () => screen.queryByRole('dialog', { name: 'Connect your browser' });
async function extension(payload: unknown) {
  act(() => host.emit('browser-extension-status', payload));
  await flush();
}

const chrome = {
  nonce: 'p1',
  kind: 'pairing',
  subject: 'com.google.chrome',
  bundle_id: 'com.google.Chrome',
  display_name: 'Chrome',
  action: 'open the report',
  actor: 'Juno',
};

async function raise(payload: Record<string, unknown> = chrome) {
  render(<PairingCards />);
  act(() => host.emit('olvy-grant-request', payload));
  await flush();
}

describe('the pairing card', () => {
  it('shows the code and the steps, and allows once on the first connection', async () => {
    await raise();
    expect(dialog()).toBeInTheDocument();
    expect(screen.getByRole('status')).toHaveAccessibleName(
      'Juno — Juno wants to use Chrome — connect the Olvy OS extension — to open the report.',
    );
    expect(screen.getByText('The pairing steps are on screen — this finishes on its own.')).toBeInTheDocument();
    expect(
      screen.getByText(
        "Chrome needs the Olvy OS extension once — after that, companions can use the browser you're already signed into.",
      ),
    ).toBeInTheDocument();
    expect(screen.getByText('482913')).toBeInTheDocument();
    expect(screen.getAllByRole('listitem').map((item) => item.textContent)).toEqual([
      "Open Chrome's extensions page (chrome://extensions) and turn on Developer mode.",
      'Click "Load unpacked" and pick the Olvy OS extension folder.',
      "Click the extension's icon, paste the code below, press Pair.",
    ]);
    expect(screen.getByText('This finishes on its own the moment the extension connects.')).toBeInTheDocument();

    await extension({ connected: false, browser: null });
    expect(answers()).toEqual([]);
    await extension({ connected: true, browser: 'chrome' });
    await extension({ connected: true, browser: 'chrome' });
    expect(answers()).toEqual([{ nonce: 'p1', allow: true }]);
    expect(screen.getByText('Connected')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Not now' })).toBeNull();
    expect(notifications.getState().notifications[0]).toMatchObject({ resolved: true, resolvedResult: 'approved' });

    await flush(1990);
    expect(dialog()).not.toBeNull();
    await flush(10);
    expect(dialog()).toBeNull();
    expect(screen.queryByRole('status')).toBeNull();
    // Closed, it no longer listens: a new connection answers nothing.
    await extension({ connected: true, browser: 'chrome' });
    expect(answers()).toEqual([{ nonce: 'p1', allow: true }]);
  });

  it('declines with "Not now", then ignores the extension connecting', async () => {
    await raise();
    fireEvent.click(screen.getByRole('button', { name: 'Not now' }));
    await flush();
    expect(answers()).toEqual([{ nonce: 'p1', allow: false }]);
    expect(screen.getByText('Not now')).toBeInTheDocument();
    expect(notifications.getState().notifications[0]).toMatchObject({ resolvedResult: 'denied' });
    await extension({ connected: true, browser: 'chrome' });
    expect(answers()).toEqual([{ nonce: 'p1', allow: false }]);
    await flush(2000);
    expect(dialog()).toBeNull();
  });

  it('keeps "starting…" for good when the host gives no code', async () => {
    host.handle('chromium_pairing_code', () => {
      throw new HostError('relay did not start');
    });
    await raise();
    await flush(60_000);
    expect(screen.getByText('starting…')).toBeInTheDocument();
    expect(screen.queryByText('relay did not start')).toBeNull();
  });

  it('still shows "Connected" and closes when the host refuses the answer', async () => {
    host.handle('local_grant_request_respond', () => {
      throw new HostError('That permission request has expired or was already answered.');
    });
    await raise();
    await extension({ connected: true, browser: 'chrome' });
    expect(answers()).toEqual([{ nonce: 'p1', allow: true }]);
    expect(screen.getByText('Connected')).toBeInTheDocument();
    await flush(2000);
    expect(dialog()).toBeNull();
  });

  it('names no browser when the request has only a blank name', async () => {
    notifications.getState().push({
      id: 'app-grant-p2',
      type: 'app_grant',
      agentName: 'A companion',
      summary: 'A companion wants to use   — connect the Olvy OS extension.',
      timestamp: '2026-03-01T10:00:00.000Z',
      approvalId: 'p2',
      grantKind: 'pairing',
      grantAppName: '  ',
    } as never);
    render(<PairingCards />);
    await flush();
    expect(
      screen.getByText(
        "Your browser needs the Olvy OS extension once — after that, companions can use the browser you're already signed into.",
      ),
    ).toBeInTheDocument();
    expect(screen.getAllByRole('listitem')[0]).toHaveTextContent(
      "Open your browser's extensions page and turn on Developer mode.",
    );
  });

  it('sends nothing for a "Not now" after the extension connected', async () => {
    const onClose = vi.fn();
    const { result } = renderHook(() => usePairingCard('p3', { onClose }));
    await flush();
    await extension({ connected: true, browser: 'edge' });
    act(() => result.current.decline());
    await flush();
    expect(answers()).toEqual([{ nonce: 'p3', allow: true }]);
    expect(result.current.state.result).toBe('approved');
    await flush(2000);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
