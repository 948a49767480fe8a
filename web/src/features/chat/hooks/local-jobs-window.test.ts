// Which window takes the cloud's local work: the page learns its window's
// label from the host, and only the main window runs the cloud's turns and
// background jobs, so a job is never run once per open window.
import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useChatStore } from '../../../stores/chat-store';
import { at, cloud } from '../../../test/cloud';
import { installFakeBridge, type FakeBridge } from '../../../test/fake-bridge';
import { ManualClock } from '../../../test/fakes';
import { settle } from '../../../test/local-host';
import { createAccountNotes } from './account-notes';
import type { StreamContext } from './stream-context';

let bridge: FakeBridge | null = null;
afterEach(() => bridge?.remove());

describe('the window that takes local work', () => {
  it.each([
    ['the main window', 'main', ['m-1', 'bg-1']],
    ['a detached window', 'detached-chat', []],
  ])('%s', async (_name, label, expected) => {
    bridge = installFakeBridge(label);
    vi.resetModules();
    const native = await import('../../../lib/native');
    const { createLocalJobs } = await import('./local-jobs');
    const { localCloud } = await import('../api/local-turns');
    const posted: string[] = [];
    cloud.use(
      http.post(at('/conversations/:id/byo-sub-stream'), () => HttpResponse.json({})),
      http.post(at('/conversations/byo-sub/background-result'), async ({ request }) => {
        posted.push(String(((await request.json()) as Record<string, unknown>).task_id));
        return HttpResponse.json({});
      }),
    );
    bridge.handle('run_prompt', () => ({ success: true, result_text: 'ok', error: null, compaction_pending: false }));
    const jobs = createLocalJobs({
      chat: () => useChatStore.getState(),
      clock: new ManualClock(),
      cloud: localCloud,
      native,
      upkeep: { compactionCheck: async () => {} },
      notes: createAccountNotes(),
      isDesktop: native.isDesktopShell(),
      isMainWindow: native.isMainWindow,
      log: { warn: () => {}, error: () => {} },
    });
    const context = {} as StreamContext;
    await jobs.byo_sub_prompt(
      { message_id: 'm-1', conversation_id: 'c-1', system_prompt: 's', user_content: 'u' },
      context,
    );
    await jobs.byo_sub_background({ task_id: 'bg-1', system_prompt: 's', user_content: 'u' }, context);
    await settle();
    expect(bridge.calls.filter((c) => c.cmd === 'run_prompt').map((c) => c.args.messageId)).toEqual(expected);
    expect(posted).toEqual(expected.filter((id) => id.startsWith('bg-')));
  });
});
