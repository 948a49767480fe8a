import { QueryClientProvider } from '@tanstack/react-query';
import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { createQueryClient } from '../../../lib/query-client';
import { useChatStore, type ChatMessage } from '../../../stores/chat-store';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import type { ChatEngine } from '../hooks/chat-engine';
import { ChatEngineProvider } from '../hooks/chat-engine-provider';
import { LINGER_MS } from '../hooks/lingering-steps';
import { ChatSection, type ComposerAttachments } from './chat-section';

const chat = () => useChatStore.getState();

const message = (id: string, slug: string, fields: Partial<ChatMessage>): ChatMessage => ({
  id,
  role: 'assistant',
  content: id,
  timestamp: '2030-05-01T10:00:00.000Z',
  agentSlug: slug,
  ...fields,
});

function renderSection(attachments: ComposerAttachments | null = null) {
  const clock = new ManualClock();
  const engine: ChatEngine = {
    start: async () => {},
    teardown: () => {},
    send: vi.fn(async () => {}),
    switchCompanion: vi.fn(async () => {}),
    cancel: vi.fn(async () => {}),
    refreshHistory: async () => {},
  };
  cloud.use(
    http.get(at('/helpers'), () =>
      HttpResponse.json([
        { id: 'h-olvy', name: 'Olvy' },
        { id: 'h-juno', name: 'Juno' },
      ]),
    ),
  );
  render(
    <QueryClientProvider client={createQueryClient()}>
      <ChatEngineProvider create={() => engine}>
        <ChatSection clock={clock} useAttachments={() => attachments} />
      </ChatEngineProvider>
    </QueryClientProvider>,
  );
  return { clock, engine };
}

const steps = () =>
  screen.queryByRole('list', { name: 'Live steps' })
    ? within(screen.getByRole('list', { name: 'Live steps' }))
        .getAllByRole('listitem')
        .map((item) => `${item.querySelector('.chat-step-text')?.textContent}:${item.getAttribute('data-phase')}`)
    : [];

describe('the interim chat section', () => {
  it("shows the status lines among the messages and the shown companion's live steps", async () => {
    act(() => {
      chat().addMessage('olvy', message('u1', 'olvy', { role: 'user', content: 'Find cafés' }));
      chat().addMessage(
        'olvy',
        message('dispatch-t1', 'olvy', { channel: 'status', content: 'Juno — failed', statusPhase: 'failed' }),
      );
      chat().addMessage(
        'juno',
        message('received-t1', 'juno', {
          channel: 'status',
          content: 'Find three cafés.',
          statusPhase: 'received',
          configSource: 'Olvy',
        }),
      );
      chat().addStatusAck({ id: 'a1', agentSlug: 'olvy', text: 'Searching the web', phase: 'executing', timestamp: 1 });
      chat().addStatusAck({ id: 'a2', agentSlug: 'juno', text: 'web search', phase: 'complete', timestamp: 1 });
    });
    renderSection();
    const messages = screen.getByRole('list', { name: 'Messages' });
    const line = messages.querySelector('[data-message-id="dispatch-t1"]');
    expect(line?.getAttribute('data-status-phase')).toBe('failed');
    expect(line?.querySelector('.chat-content')?.textContent).toBe('Juno — failed');
    expect(steps()).toEqual(['Searching the web:executing']);

    act(() =>
      chat().addStatusAck({ id: 'a1', agentSlug: 'olvy', text: 'Searching the web', phase: 'complete', timestamp: 2 }),
    );
    expect(steps()).toEqual(['Searching the web:complete']);

    await screen.findByRole('option', { name: 'Juno' });
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Companion' }), 'juno');
    expect(steps()).toEqual(['web search:complete']);
    const received = screen.getByRole('list', { name: 'Messages' }).querySelector('[data-message-id="received-t1"]');
    expect(received?.querySelector('.chat-status-title')?.textContent).toBe('Task received from Olvy');
    expect(received?.querySelector('.chat-content')?.textContent).toBe('Find three cafés.');
    expect(received?.getAttribute('data-status-phase')).toBe('received');
  });

  it("files the shown companion's finished steps into its reply after 7 s of quiet", () => {
    act(() => {
      chat().addMessage('olvy', message('r1', 'olvy', { content: 'Here you go.' }));
      chat().addStatusAck({ id: 'a1', agentSlug: 'olvy', text: 'Searching the web', phase: 'complete', timestamp: 1 });
    });
    const { clock } = renderSection();
    act(() => clock.advance(LINGER_MS - 1));
    expect(steps()).toEqual(['Searching the web:complete']);
    act(() => clock.advance(1));
    expect(steps()).toEqual([]);
    expect(chat().messages.olvy?.[0]?.toolTrail?.map((a) => a.id)).toEqual(['a1']);
  });
});

describe('sending with attached files', () => {
  const file = { id: 'file-1', name: 'notes.md', size: 2048 };
  const attached = (ready: (typeof file)[], uploading: boolean) => {
    const takeReady = vi.fn(() => [...ready]);
    const pieces: ComposerAttachments = {
      ready,
      uploading,
      takeReady,
      dropZone: {},
      button: null,
      overlay: null,
      chips: null,
    };
    return { pieces, takeReady };
  };

  it.each([
    ['only a failed upload, no text', [], false, '', null],
    ['a file still uploading', [file], true, 'look', null],
    ['text while another file still uploads', [], true, 'look', null],
    [
      'an uploaded file and no text',
      [file],
      false,
      '',
      ['See attached files', 'olvy', ['file-1'], { attachmentMeta: [file] }],
    ],
    [
      'an uploaded file and text',
      [file],
      false,
      'read this',
      ['read this', 'olvy', ['file-1'], { attachmentMeta: [file] }],
    ],
    ['text alone', [], false, 'hello', ['hello', 'olvy']],
  ])('%s', async (_label, ready, uploading, text, expected) => {
    const { pieces, takeReady } = attached(ready, uploading);
    const { engine } = renderSection(pieces);
    const field = screen.getByRole('textbox', { name: 'Message' });
    await userEvent.type(field, `${text}{Enter}`);
    if (expected === null) {
      expect(engine.send).not.toHaveBeenCalled();
      expect(takeReady).not.toHaveBeenCalled();
      expect(field).toHaveValue(text);
    } else {
      expect(engine.send).toHaveBeenCalledWith(...expected);
      expect(field).toHaveValue('');
    }
  });
});
