// In a plain browser the pairing card draws nothing and reaches no host.
import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { useNotificationStore } from '../../../stores/notification-store';
import { installFakeBridge, type FakeBridge } from '../../../test/fake-bridge';
import { PairingCards } from './pairing-cards';

// A host the page does not find: the page counts as outside the shell, yet
// anything sent to a host would still be heard here.
let host: FakeBridge;
beforeEach(() => {
  host = installFakeBridge();
  host.offered = false;
});
afterEach(() => host.remove());

describe('the pairing card outside the desktop shell', () => {
  it('renders nothing and calls nothing', async () => {
    useNotificationStore.getState().push({
      id: 'app-grant-p1',
      type: 'app_grant',
      agentName: 'A companion',
      summary: 'A companion wants to use Chrome — connect the Olvy OS extension.',
      timestamp: '2026-03-01T10:00:00.000Z',
      approvalId: 'p1',
      grantKind: 'pairing',
      grantAppName: 'Chrome',
    } as never);
    const view = render(<PairingCards />);
    await act(async () => {
      host.emit('browser-extension-status', { connected: true, browser: 'chrome' });
      await new Promise((done) => setTimeout(done, 50));
    });
    expect(view.container).toBeEmptyDOMElement();
    expect(host.calls).toEqual([]);
    expect(useNotificationStore.getState().notifications[0]?.resolved).toBeUndefined();
  });
});
