// @vitest-environment node
import { beforeEach, describe, expect, it } from 'vitest';
import { useNotificationStore } from '../../../stores/notification-store';
import { handleGrantRequest, handleMachineAccessRequest } from './consent-requests';

const store = () => useNotificationStore.getState();
const at = () => new Date('2026-03-01T10:00:00.000Z');
const grant = (payload: unknown) => handleGrantRequest(payload, store(), at);
const ids = () => store().notifications.map((n) => n.id);

const fooEvent = {
  nonce: 'n1',
  kind: 'app',
  subject: 'com.x.Foo',
  bundle_id: 'com.x.Foo',
  display_name: 'Foo',
  action: '',
};

beforeEach(() => useNotificationStore.setState({ notifications: [] }));

describe('handleGrantRequest', () => {
  it('pushes the card notification with its fields', () => {
    grant({ ...fooEvent, subject: '', action: 'click in Foo', actor: 'Pax' });
    expect(store().notifications).toEqual([
      {
        id: 'app-grant-n1',
        type: 'app_grant',
        agentName: 'Pax',
        summary: 'Pax wants to control Foo — to click in Foo.',
        timestamp: '2026-03-01T10:00:00.000Z',
        approvalId: 'n1',
        grantBundleId: 'com.x.Foo',
        grantAppName: 'Foo',
        grantKind: 'app',
        grantSubject: 'com.x.Foo',
      },
    ]);
  });

  it('makes one card for bundle ids that differ in case, and a new one once it is answered', () => {
    grant(fooEvent);
    grant({ ...fooEvent, nonce: 'n2', subject: 'com.x.foo', bundle_id: 'com.x.foo' });
    expect(ids()).toEqual(['app-grant-n1']);
    expect(store().notifications[0]?.summary).toBe('A companion wants to control Foo.');
    store().resolveApproval('n1', 'approved');
    grant({ ...fooEvent, nonce: 'n3' });
    expect(ids()).toEqual(['app-grant-n3', 'app-grant-n1']);
  });

  it('de-duplicates per kind and subject: folders by exact text', () => {
    const folder = {
      nonce: 'f1',
      kind: 'folder',
      subject: '/home/ada/Reports',
      bundle_id: '',
      display_name: 'Reports',
    };
    const cases: [string, object, boolean][] = [
      ['the same folder', { ...folder, nonce: 'f2' }, false],
      [
        'a folder differing in case',
        { ...folder, nonce: 'f3', subject: '/home/ada/reports', display_name: 'reports' },
        true,
      ],
      ['an app of the same subject text', { ...fooEvent, nonce: 'a1', subject: '/home/ada/Reports' }, true],
      [
        'an OS kind',
        { nonce: 'o1', kind: 'accessibility', subject: '', bundle_id: '', display_name: 'Accessibility' },
        true,
      ],
      [
        'the same OS kind again',
        { nonce: 'o2', kind: 'accessibility', subject: '', bundle_id: '', display_name: 'Accessibility' },
        false,
      ],
    ];
    grant(folder);
    for (const [label, payload, adds] of cases) {
      const before = ids().length;
      grant(payload);
      expect(ids().length - before, label).toBe(adds ? 1 : 0);
    }
  });

  it('counts an open card without a kind as an app card', () => {
    store().push({
      id: 'old',
      type: 'app_grant',
      agentName: 'Pax',
      summary: '',
      timestamp: '',
      approvalId: 'old',
      grantBundleId: 'COM.X.FOO',
    } as never);
    grant(fooEvent);
    expect(ids()).toEqual(['old']);
  });

  it('drops malformed payloads', () => {
    const dropped: [string, unknown][] = [
      ['no nonce', { ...fooEvent, nonce: undefined }],
      ['an empty nonce', { ...fooEvent, nonce: '' }],
      ['no display name', { ...fooEvent, display_name: undefined }],
      ['an app without a bundle id', { ...fooEvent, bundle_id: '' }],
      ['a missing kind is an app, so it needs a bundle id', { nonce: 'n9', display_name: 'Foo', subject: 'x' }],
      ['not an object', 'n1'],
      ['null', null],
    ];
    for (const [label, payload] of dropped) {
      grant(payload);
      expect(ids(), label).toEqual([]);
    }
  });
});

describe('handleMachineAccessRequest', () => {
  const request = {
    request_id: 'r1',
    helper_id: 'h1',
    helper_name: 'Juno',
    needs: ['switch', 'companion'],
    reason: 'check the build',
  };
  const ask = (payload: unknown) => handleMachineAccessRequest(payload, 'this Mac', store(), at);

  it('pushes the machine-access notification', () => {
    ask({ ...request, needs: ['companion', 'telepathy'] });
    expect(store().notifications).toEqual([
      {
        id: 'machine-access-r1',
        type: 'machine_access',
        agentName: 'Juno',
        summary: 'Juno wants to see and act on this Mac — to check the build.',
        timestamp: '2026-03-01T10:00:00.000Z',
        approvalId: 'r1',
        machineAccessHelperId: 'h1',
        machineAccessNeeds: ['companion'],
      },
    ]);
  });

  it('keeps one open card per companion', () => {
    ask(request);
    ask({ ...request, request_id: 'r2' });
    ask({ ...request, request_id: 'r3', helper_id: 'h2', helper_name: 'Pax' });
    expect(ids()).toEqual(['machine-access-r3', 'machine-access-r1']);
    store().resolveApproval('r1', 'denied');
    ask({ ...request, request_id: 'r4' });
    expect(ids()[0]).toBe('machine-access-r4');
  });

  it('drops requests without ids, a name or a need that counts', () => {
    for (const payload of [
      { ...request, request_id: '' },
      { ...request, helper_id: undefined },
      { ...request, helper_name: '' },
      { ...request, needs: ['telepathy'] },
      { ...request, needs: 'switch' },
      [],
    ]) {
      ask(payload);
    }
    expect(ids()).toEqual([]);
  });
});
