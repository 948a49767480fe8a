// In a plain browser the machine views draw nothing and reach neither the host nor the cloud.
import { QueryClientProvider } from '@tanstack/react-query';
import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { queryClient } from '../../../lib/query-client';
import { useNotificationStore } from '../../../stores/notification-store';
import { cloud } from '../../../test/cloud';
import { installFakeBridge, type FakeBridge } from '../../../test/fake-bridge';
import { startGrantRequests } from '../hooks/grant-listener';
import { ConsentCards } from './consent-cards';
import { DrivingBanner } from './driving-banner';
import { MachinePane } from './machine-pane';

// Installed after the page modules loaded: the page counts as outside the
// shell, yet anything sent to a host would still be heard here.
let host: FakeBridge;
const requests: string[] = [];
const onRequest = ({ request }: { request: Request }) => void requests.push(request.url);

beforeEach(() => {
  host = installFakeBridge();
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
        <ConsentCards />
        <MachinePane />
      </QueryClientProvider>,
    );
    await act(async () => {
      host.emit('olvy-driving', { active: true, action: 'Clicking in Foo', stopped: false });
      host.emit('olvy-grant-request', { nonce: 'n2', kind: 'app', bundle_id: 'com.x.Bar', display_name: 'Bar' });
      await new Promise((done) => setTimeout(done, 50));
    });
    expect(view.container).toBeEmptyDOMElement();
    expect(useNotificationStore.getState().notifications.map((n) => n.id)).toEqual(['app-grant-n1']);
    expect(host.calls).toEqual([]);
    expect(requests).toEqual([]);
  });
});
