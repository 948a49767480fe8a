// What the window's tenant stream hands outside the chat, inside the desktop
// shell: the knowledge mirror's connect step and events, and machine-access requests.
import { afterAll, beforeAll, expect, it, vi } from 'vitest';
import type { StreamHooks } from '../features/chat/hooks/stream-context';
import { installFakeBridge, type FakeBridge } from '../test/fake-bridge';
import { FakeEventSource, ManualClock, memoryStorage } from '../test/fakes';
import { answerKnowledgeCommands, callsOf, playKnowledgeCloud, requestsOf } from '../test/knowledge-mirror';

let host: FakeBridge;

beforeAll(() => {
  host = installFakeBridge();
  vi.resetModules();
});
afterAll(() => host.remove());

// A tenant connection in the desktop shell whose stream hands its events to `hooks`.
async function connect(hooks: StreamHooks, clock: ManualClock) {
  const { createTenantConnection } = await import('../features/chat/hooks/tenant-connection');
  const { createAccountNotes } = await import('../features/chat/hooks/account-notes');
  const { useChatStore } = await import('../stores/chat-store');
  return createTenantConnection({
    clock,
    openSource: (url) => new FakeEventSource(url),
    address: () => 'https://cloud.test/api/stream?token=t',
    jwtIsStale: () => false,
    tryRefreshToken: async () => 'ok',
    endSession: () => {},
    listCompanions: async () => [],
    context: {
      chat: () => useChatStore.getState(),
      modes: { billingMode: null, inferenceMode: null },
      notes: createAccountNotes(),
      companionCache: new Map(),
      invalidate: () => {},
      raise: () => {},
      storage: memoryStorage(),
      updateUser: () => {},
      isDesktop: true,
      hooks,
    },
  });
}

it('writes the skill packs at every opening, listens to file edits once and writes changed entries', async () => {
  const { fillKnowledgeMirrorHooks } = await import('./stream-hooks');
  const { emptyStreamHooks } = await import('../features/chat/hooks/stream-context');
  const { FIRST_RETRY_MS } = await import('../features/chat/hooks/tenant-connection');
  answerKnowledgeCommands(host);
  const cloud = playKnowledgeCloud({
    packs: [{ id: 'p1', slug: 'crm', name: 'CRM' }],
    entries: [{ id: 'e1', title: 'Coffee order', content: 'Oat.', folder_id: null }],
  });
  const hooks = emptyStreamHooks();
  fillKnowledgeMirrorHooks(hooks);
  const clock = new ManualClock();
  const connection = await connect(hooks, clock);

  FakeEventSource.reset();
  connection.connect();
  FakeEventSource.last?.open();
  await vi.waitFor(() => expect(callsOf(host, 'sync_all_skills_to_disk')).toHaveLength(1));
  FakeEventSource.last?.fail();
  clock.advance(FIRST_RETRY_MS);
  await vi.waitFor(() => expect(FakeEventSource.opened).toHaveLength(2));
  FakeEventSource.last?.open();
  await vi.waitFor(() => expect(callsOf(host, 'sync_all_skills_to_disk')).toHaveLength(2));

  host.handle('read_ke_from_disk', () => ({ id: 'e1', title: 'Coffee order', content: 'Soy.', folder_path: '' }));
  host.emit('ke_file_changed', { path: 'Coffee order.md', abs_path: '/k/Coffee order.md', action: 'modified' });
  expect(callsOf(host, 'read_ke_from_disk')).toHaveLength(1);
  await vi.waitFor(() => expect(requestsOf(cloud, 'PATCH')).toHaveLength(1));

  FakeEventSource.last?.emit('knowledge_changed', { action: 'updated', entry_id: 'e1' });
  await vi.waitFor(() => expect(callsOf(host, 'write_ke_to_disk')).toHaveLength(1));
  expect(callsOf(host, 'write_ke_to_disk')[0]).toMatchObject({ title: 'Coffee order', folderPath: '' });
  connection.close();
});

it("turns the stream's machine-access request into a card in this machine's words", async () => {
  const { fillMachineAccessHooks } = await import('./stream-hooks');
  const { emptyStreamHooks } = await import('../features/chat/hooks/stream-context');
  const { useNotificationStore } = await import('../stores/notification-store');
  const { getHostPlatform } = await import('../lib/page/host-platform');
  host.handle('host_platform', () => ({ os: 'macos', arch: 'x86_64' }));
  await getHostPlatform();
  const hooks = emptyStreamHooks();
  fillMachineAccessHooks(hooks);
  const connection = await connect(hooks, new ManualClock());
  FakeEventSource.reset();
  connection.connect();
  FakeEventSource.last?.open();
  FakeEventSource.last?.emit('machine_access_request', {
    request_id: 'r1',
    helper_id: 'h1',
    helper_name: 'Juno',
    needs: ['switch'],
  });
  await vi.waitFor(() =>
    expect(useNotificationStore.getState().notifications[0]).toMatchObject({
      id: 'machine-access-r1',
      summary: 'Juno wants to see and act on this Mac. Machine access is off for this workspace.',
    }),
  );
  connection.close();
});
