// In a plain browser the machine views draw nothing and reach neither the host nor the cloud.
import { QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { queryClient } from '../../../lib/query-client';
import { useNotificationStore } from '../../../stores/notification-store';
import { cloud } from '../../../test/cloud';
import { installFakeBridge, type FakeBridge } from '../../../test/fake-bridge';
import { startGrantRequests } from '../hooks/grant-listener';
import { machineConsent } from './consent-card';
import { DrivingBanner } from './driving-banner';
import { LocalMachineTile } from './local-machine-tile';
import { MachinePane } from './machine-pane';
import { MicrophoneRow } from './microphone-row';
import { WatchNotesPanel } from './watch-notes-panel';

// A host the page does not find: the page counts as outside the shell, yet
// anything sent to a host would still be heard here.
let host: FakeBridge;
const requests: string[] = [];
const onRequest = ({ request }: { request: Request }) => void requests.push(request.url);

beforeEach(() => {
  host = installFakeBridge();
  host.offered = false;
  requests.length = 0;
  cloud.events.on('request:start', onRequest);
});
afterEach(() => {
  cloud.events.removeListener('request:start', onRequest);
  host.remove();
});

describe('outside the desktop shell', () => {
  it('renders nothing and calls nothing', async () => {
    startGrantRequests();
    useNotificationStore.getState().push({
      id: 'app-grant-n1',
      type: 'app_grant',
      agentName: 'Pax',
      summary: 'Pax wants to control Foo.',
      timestamp: '2026-03-01T10:00:00.000Z',
      approvalId: 'n1',
      grantKind: 'app',
      grantAppName: 'Foo',
    } as never);
    const view = render(
      <QueryClientProvider client={queryClient}>
        <DrivingBanner />
        <MachinePane />
        <WatchNotesPanel />
      </QueryClientProvider>,
    );
    await act(async () => {
      host.emit('olvy-driving', { active: true, action: 'Clicking in Foo', stopped: false });
      host.emit('olvy-watching', { active: true, actor: 'Juno' });
      host.emit('olvy-grant-request', { nonce: 'n2', kind: 'app', bundle_id: 'com.x.Bar', display_name: 'Bar' });
      await new Promise((done) => setTimeout(done, 50));
    });
    expect(view.container).toBeEmptyDOMElement();
    expect(useNotificationStore.getState().notifications.map((n) => n.id)).toEqual(['app-grant-n1']);
    // The toasts and the card stack leave it out.
    expect(useNotificationStore.getState().notifications.filter(machineConsent.accepts)).toEqual([]);
    expect(host.calls).toEqual([]);
    expect(requests).toEqual([]);
  });

  it("shows the tile's preview", async () => {
    render(
      <QueryClientProvider client={queryClient}>
        <LocalMachineTile companion={{ id: 'olvy' }} />
      </QueryClientProvider>,
    );
    expect(screen.getByRole('group', { name: 'Local Machine' })).toHaveTextContent(
      /Runs inside the desktop app on this (Mac|computer|PC)\./,
    );
    await act(() => new Promise((done) => setTimeout(done, 50)));
    expect(host.calls).toEqual([]);
    expect(requests).toEqual([]);
  });

  it("uses the page's own microphone permission", async () => {
    let state: PermissionState = 'prompt';
    const query = vi.fn(async () => ({ state }));
    const stop = vi.fn();
    const getUserMedia = vi.fn(async () => {
      state = 'granted';
      return { getTracks: () => [{ stop }, { stop }] };
    });
    Object.defineProperty(navigator, 'permissions', { value: { query }, configurable: true });
    Object.defineProperty(navigator, 'mediaDevices', { value: { getUserMedia }, configurable: true });
    try {
      render(<MicrophoneRow />);
      await screen.findByRole('button', { name: 'Enable' });
      expect(query).toHaveBeenCalledWith({ name: 'microphone' });
      fireEvent.click(screen.getByRole('button', { name: 'Enable' }));
      await waitFor(() => expect(stop).toHaveBeenCalledTimes(2));
      expect(getUserMedia).toHaveBeenCalledWith({ audio: true });
      await screen.findByText('On', undefined, { timeout: 4000 });
      expect(host.calls).toEqual([]);
    } finally {
      Reflect.deleteProperty(navigator, 'permissions');
      Reflect.deleteProperty(navigator, 'mediaDevices');
    }
  });
});
