// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { replayCrossWindow, setWindowLink } from '../lib/page/cross-window';
import { MAX_NOTIFICATIONS, useNotificationStore, type AppNotification } from './notification-store';

const store = () => useNotificationStore.getState();
const note = (id: string, extra: Partial<AppNotification> = {}): AppNotification => ({
  id,
  type: 'info',
  agentName: 'Olvy',
  summary: `note ${id}`,
  timestamp: '2030-01-02T03:04:05.000Z',
  ...extra,
});
const ids = () => store().notifications.map((n) => n.id);

beforeEach(() => useNotificationStore.setState({ notifications: [] }));
afterEach(() => setWindowLink(null));

describe('in the main window', () => {
  it('puts new notifications first and ignores an id already listed', () => {
    store().push(note('a'));
    store().push(note('b'));
    store().push(note('a', { summary: 'changed' }));
    expect(ids()).toEqual(['b', 'a']);
    expect(store().notifications[1]?.summary).toBe('note a');
  });

  it('keeps 100: the 101st drops the oldest', () => {
    for (let i = 1; i <= MAX_NOTIFICATIONS + 1; i++) store().push(note(`n${i}`));
    expect(MAX_NOTIFICATIONS).toBe(100);
    expect(ids()).toHaveLength(100);
    expect(ids()[0]).toBe('n101');
    expect(ids()).not.toContain('n1');
    expect(ids().at(-1)).toBe('n2');
  });

  it.each<[string, [string, unknown?], unknown]>([
    ['with a result', ['ap-1', 'denied'], 'denied'],
    ['without a result it keeps the earlier one', ['ap-1'], 'approved'],
  ])('resolves every notification of the approval %s', (_label, args, expected) => {
    store().push(note('x', { approvalId: 'ap-1', resolvedResult: 'approved' }));
    store().push(note('y', { approvalId: 'ap-1' }));
    store().push(note('z', { approvalId: 'ap-2' }));
    store().resolveApproval(...args);
    const byId = Object.fromEntries(store().notifications.map((n) => [n.id, n]));
    expect(byId.x).toMatchObject({ resolved: true, resolvedResult: expected });
    expect(byId.y).toMatchObject({ resolved: true });
    expect(byId.z?.resolved).toBeUndefined();
  });

  it('is published as __notifStore', () => {
    store().push(note('g'));
    const published = (globalThis as { __notifStore?: { notifications: AppNotification[] } }).__notifStore;
    expect(published?.notifications.map((n) => n.id)).toEqual(['g']);
  });
});

describe('between a detached window and main', () => {
  // The detached page's calls go out through its link; main replays what arrives.
  const detachedPage = () => {
    const sent: Array<[string, unknown]> = [];
    setWindowLink({ label: () => 'detached-chat-x', emitToMain: (event, payload) => void sent.push([event, payload]) });
    return sent;
  };
  const deliverToMain = (sent: Array<[string, unknown]>) => {
    setWindowLink({ label: () => 'main', emitToMain: () => {} });
    for (const [event, payload] of sent) expect(replayCrossWindow(event, payload)).toBe(true);
  };

  it('a push changes nothing locally and lands once in main', () => {
    const sent = detachedPage();
    store().push(note('from-panel'));
    store().push(note('from-panel'));
    expect(ids()).toEqual([]);
    expect(sent[0]).toEqual(['xwin:notify', { action: 'push', args: [note('from-panel')] }]);
    deliverToMain(sent);
    expect(ids()).toEqual(['from-panel']);
  });

  it('an approval is resolved in main', () => {
    store().push(note('x', { approvalId: 'ap-1' }));
    const sent = detachedPage();
    store().resolveApproval('ap-1', 'approved');
    expect(store().notifications[0]?.resolved).toBeUndefined();
    deliverToMain(sent);
    expect(store().notifications[0]).toMatchObject({ resolved: true, resolvedResult: 'approved' });
  });

  it.each([null, 'text', { action: 'dismiss', args: ['x'] }, { action: 'push', args: [{ summary: 'no id' }] }])(
    'ignores a payload it cannot replay: %j',
    (payload) => {
      store().push(note('x'));
      replayCrossWindow('xwin:notify', payload);
      expect(ids()).toEqual(['x']);
    },
  );
});
