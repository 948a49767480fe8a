import { QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { createQueryClient } from '../../../lib/query-client';
import { useChatStore, type ChatMessage } from '../../../stores/chat-store';
import { useConversationDrawerStore } from '../../../stores/conversation-drawer-store';
import { useSwarmStore } from '../../../stores/swarm-store';
import { useVoiceStore } from '../../../stores/voice-store';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import type { ChatEngine } from '../hooks/chat-engine';
import { ChatEngineProvider } from '../hooks/chat-engine-provider';
import type { ComposerFiles, UseComposerFiles } from '../hooks/composer-files';
import type { ComposerAttachment } from '../hooks/composer-rules';
import { LINGER_MS } from '../hooks/lingering-steps';
import { ChatWindow } from './chat-window';
import { ConversationDrawer } from './conversation-drawer';

const chat = () => useChatStore.getState();

const message = (id: string, slug: string, fields: Partial<ChatMessage> = {}): ChatMessage => ({
  id,
  role: 'assistant',
  content: id,
  timestamp: '2030-05-01T10:00:00.000Z',
  agentSlug: slug,
  ...fields,
});

const HELPERS = [
  { id: 'h-olvy', name: 'Olvy', is_orchestrator: true },
  { id: 'h-juno', name: 'Juno', color: '#22aa88' },
  { id: 'h-bot', name: 'Scout', agent_type: 'bot', parent_companion_id: 'h-juno' },
];

function fakeEngine(): ChatEngine {
  return {
    start: async () => {},
    teardown: () => {},
    send: vi.fn(async () => {}),
    switchCompanion: vi.fn(async () => {}),
    cancel: vi.fn(async () => {}),
    refreshHistory: async () => {},
  };
}

function mount(view: (clock: ManualClock) => ReactNode) {
  const clock = new ManualClock();
  const engine = fakeEngine();
  cloud.use(http.get(at('/helpers'), () => HttpResponse.json(HELPERS)));
  const result = render(
    <QueryClientProvider client={createQueryClient()}>
      <ChatEngineProvider create={() => engine}>{view(clock)}</ChatEngineProvider>
    </QueryClientProvider>,
  );
  return { clock, engine, ...result };
}

const input = () => screen.getByRole('textbox', { name: /^Message / });

/** The attachments as the page hands them to a view, with spies for what the view calls. */
function pieces(overrides: Partial<ComposerFiles> = {}) {
  return {
    entries: [],
    remove: vi.fn(),
    button: null,
    overlay: null,
    chips: null,
    ...overrides,
    dropZone: { onDragEnter: vi.fn(), onDragOver: vi.fn(), onDragLeave: vi.fn(), onDrop: vi.fn() },
  };
}
const sendButton = () => within(screen.getByRole('form', { name: 'Send a message' })).getByRole('button');
const pressEnter = (shiftKey = false) => fireEvent.keyDown(input(), { key: 'Enter', shiftKey });
const type = (text: string) => fireEvent.change(input(), { target: { value: text } });

describe('the composer', () => {
  it.each<[string, string, string, () => void]>([
    [
      'a failed local login',
      'Login to Claude Code to continue…',
      'Send',
      () => chat().setByoAuthError('olvy', 'm1', 'expired'),
    ],
    [
      'voice with this companion',
      "You're talking to Olvy through voice",
      'End voice mode to send messages',
      () => useVoiceStore.getState().wake('olvy'),
    ],
    ['a reply under way', 'esc to stop', 'Stop Olvy', () => chat().setStreamingText('Hel', 'olvy')],
    ['thinking', 'esc to stop', 'Stop Olvy', () => chat().setThinkingAgent('olvy')],
    ['nothing going on', 'Message Olvy...', 'Send', () => {}],
    ['voice with another companion', 'Message Olvy...', 'Send', () => useVoiceStore.getState().wake('h-juno')],
    [
      'a failed login during voice',
      'Login to Claude Code to continue…',
      'Send',
      () => {
        useVoiceStore.getState().wake('olvy');
        chat().setByoAuthError('olvy', 'm1', 'expired');
      },
    ],
  ])('with %s shows "%s" and a button "%s"', (_name, placeholder, label, arrange) => {
    act(arrange);
    mount(() => <ConversationDrawer />);
    expect(input()).toHaveAttribute('placeholder', placeholder);
    expect(sendButton()).toHaveAccessibleName(label);
  });

  it('shows the login notice only while the local login failed, and keeps the input off', () => {
    mount(() => <ConversationDrawer loginNotice={<p>Sign in again</p>} />);
    expect(screen.queryByText('Sign in again')).toBeNull();
    act(() => chat().setByoAuthError('olvy', 'm1', 'expired'));
    expect(screen.getByText('Sign in again')).toBeInTheDocument();
    expect(input()).toBeDisabled();
  });

  it('after a stop asks what to do instead until the next send', () => {
    act(() => chat().setThinkingAgent('olvy'));
    const { engine } = mount(() => <ConversationDrawer />);
    fireEvent.keyDown(input(), { key: 'Escape' });
    expect(engine.cancel).toHaveBeenCalledWith('olvy');
    act(() => chat().setThinkingAgent(null));
    expect(input()).toHaveAttribute('placeholder', 'Tell Olvy what to do instead…');
    type('try the other way');
    pressEnter();
    expect(input()).toHaveAttribute('placeholder', 'Message Olvy...');
  });

  it('Enter sends the trimmed text, Shift+Enter does not, and keys stay out of window shortcuts', () => {
    const { engine } = mount(() => <ConversationDrawer />);
    const heard = vi.fn();
    window.addEventListener('keydown', heard);
    type('  hello there  ');
    pressEnter(true);
    expect(engine.send).not.toHaveBeenCalled();
    pressEnter();
    window.removeEventListener('keydown', heard);
    expect(engine.send).toHaveBeenCalledWith('hello there', 'olvy', [], { attachmentMeta: [] });
    expect(input()).toHaveValue('');
    expect(heard).not.toHaveBeenCalled();
    pressEnter();
    expect(engine.send).toHaveBeenCalledTimes(1);
  });

  const uploaded: ComposerAttachment = { id: 'f1', name: 'notes.txt', size: 120, uploading: false, error: null };
  const failed: ComposerAttachment = { id: 'f2', name: 'big.mov', size: 9_000, uploading: false, error: 'too big' };
  const uploading: ComposerAttachment = { id: 'f3', name: 'a.png', size: 10, uploading: true, error: null };

  it.each<[string, string, ComposerAttachment[], Parameters<ChatEngine['send']> | null, ComposerAttachment[] | null]>([
    ['only a failed upload', '', [failed], null, null],
    ['an upload under way', 'look', [uploaded, uploading], null, null],
    [
      'text, one uploaded and one failed file',
      ' see these ',
      [uploaded, failed],
      ['see these', 'olvy', ['f1'], { attachmentMeta: [{ id: 'f1', name: 'notes.txt', size: 120 }] }],
      [failed],
    ],
    [
      'an uploaded file and no text',
      '',
      [uploaded],
      ['See attached files', 'olvy', ['f1'], { attachmentMeta: [{ id: 'f1', name: 'notes.txt', size: 120 }] }],
      [],
    ],
  ])('Enter with %s', (_name, text, files, sent, left) => {
    const removed = vi.fn();
    const useFiles = () => pieces({ entries: files, remove: removed });
    const { engine } = mount(() => <ConversationDrawer useFiles={useFiles} />);
    type(text);
    pressEnter();
    if (sent === null) {
      expect(engine.send).not.toHaveBeenCalled();
      expect(removed).not.toHaveBeenCalled();
      expect(input()).toHaveValue(text);
    } else {
      expect(engine.send).toHaveBeenCalledWith(...sent);
      const sentIds = files.filter((file) => !(left ?? []).includes(file)).map((file) => file.id);
      expect(removed.mock.calls.map(([id]) => id as string)).toEqual(sentIds);
    }
  });

  it('with voice on the main assistant the drawer refuses to send while a chat window for Juno sends', () => {
    act(() => {
      useVoiceStore.getState().wake('olvy');
      useSwarmStore.getState().setOrchestratorsFromHelpers(HELPERS.slice(0, 2));
    });
    const { engine } = mount(() => (
      <>
        <ConversationDrawer />
        <ChatWindow companionId="h-juno" />
      </>
    ));
    const [drawerInput, windowInput] = screen.getAllByRole('textbox', { name: /^Message / });
    fireEvent.change(drawerInput!, { target: { value: 'to olvy' } });
    fireEvent.keyDown(drawerInput!, { key: 'Enter' });
    fireEvent.change(windowInput!, { target: { value: 'to juno' } });
    fireEvent.keyDown(windowInput!, { key: 'Enter' });
    expect(vi.mocked(engine.send).mock.calls).toEqual([['to juno', 'juno', [], { attachmentMeta: [] }]]);
  });
});

describe('the conversation drawer', () => {
  it('hides to a handle that shows the working line, and the handle opens it again', () => {
    mount(() => <ConversationDrawer />);
    fireEvent.click(screen.getByRole('button', { name: 'Hide the conversation' }));
    expect(useConversationDrawerStore.getState().open).toBe(false);
    expect(screen.getByRole('button', { name: 'Chat' })).toBeInTheDocument();
    act(() =>
      chat().addStatusAck({ id: 'a1', agentSlug: 'olvy', text: 'Reading the inbox', phase: 'executing', timestamp: 1 }),
    );
    fireEvent.click(screen.getByRole('button', { name: 'Chat — Reading the inbox' }));
    expect(useConversationDrawerStore.getState().open).toBe(true);
    expect(screen.queryByRole('button', { name: /^Chat/ })).toBeNull();
  });

  it.each<[string, string, () => void]>([
    ['nothing going on', '', () => {}],
    ['thinking', 'Thinking…', () => chat().setThinkingAgent('olvy')],
    [
      'a running step and a pending approval after it',
      'Reading mail',
      () => {
        chat().addStatusAck({ id: 'a1', agentSlug: 'olvy', text: 'Reading mail', phase: 'executing', timestamp: 1 });
        chat().addStatusAck({
          id: 'a2',
          agentSlug: 'olvy',
          text: 'Send the mail?',
          phase: 'executing',
          timestamp: 2,
          approval: { approvalId: 'ap1', askText: 'Send the mail?', doneText: 'Sent the mail', danger: false },
        });
      },
    ],
    [
      'a reply under way',
      '',
      () => {
        chat().setThinkingAgent('olvy');
        chat().setStreamingText('Hi', 'olvy');
      },
    ],
  ])('with %s the working line reads "%s"', (_name, line, arrange) => {
    act(arrange);
    mount(() => <ConversationDrawer />);
    expect(screen.queryByLabelText('Working')?.textContent ?? '').toBe(line);
  });

  it('shows the prompt when empty and the note from 30 messages on', () => {
    mount(() => <ConversationDrawer />);
    expect(screen.getByText('Message Olvy...', { selector: 'p' })).toBeInTheDocument();
    act(() => {
      for (let i = 0; i < 29; i++) chat().addMessage('olvy', message(`m${i}`, 'olvy'));
    });
    expect(screen.queryByText('Message Olvy...', { selector: 'p' })).toBeNull();
    expect(screen.queryByText(/your companions remember everything/)).toBeNull();
    act(() => chat().addMessage('olvy', message('m29', 'olvy')));
    expect(screen.getByText("don't worry — your companions remember everything. just ask them.")).toBeInTheDocument();
  });

  it('titles the connection dot with the status and reloads the companions on a companion change', async () => {
    act(() => chat().setWsStatus('connecting'));
    let reads = 0;
    const { engine } = mount(() => <ConversationDrawer />);
    expect(screen.getByRole('img', { name: 'Connection: connecting' })).toBeInTheDocument();
    expect(engine.switchCompanion).toHaveBeenCalledWith('olvy');
    await vi.waitFor(() => expect(useSwarmStore.getState().orchestrators.map((o) => o.label)).toContain('Juno'));
    expect(useSwarmStore.getState().orchestrators.map((o) => o.label)).not.toContain('Scout');
    // Counted from here: the first read, at mount, is over.
    cloud.use(
      http.get(at('/helpers'), () => {
        reads += 1;
        return HttpResponse.json(HELPERS);
      }),
    );
    for (const type of ['dashboard_changed', 'companion_created', 'companion_updated', 'companion_deleted', 'x']) {
      window.dispatchEvent(new CustomEvent('config-changed', { detail: { type } }));
    }
    await vi.waitFor(() => expect(reads).toBe(3));
  });

  it.each<[string, string, () => ReactNode]>([
    ['the drawer', '[drawer]', () => <ConversationDrawer />],
    ['the chat window', '[chat]', () => <ChatWindow companionId="h-juno" />],
  ])('%s logs a failed companion list with its prefix %s', async (_name, prefix, view) => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    mount(view);
    cloud.use(http.get(at('/helpers'), () => HttpResponse.json({ detail: 'down' }, { status: 500 })));
    window.dispatchEvent(new CustomEvent('config-changed', { detail: { type: 'companion_deleted' } }));
    await vi.waitFor(() =>
      expect(logged).toHaveBeenCalledWith(`${prefix} Failed to load companions:`, expect.anything()),
    );
    logged.mockRestore();
  });
});

describe('fresh start', () => {
  const focus = (label: string) =>
    act(() => {
      const swarm = useSwarmStore.getState();
      swarm.setOrchestratorsFromHelpers(HELPERS.slice(0, 2));
      swarm.setFocusIndex(useSwarmStore.getState().orchestrators.findIndex((o) => o.label === label));
    });
  const button = () => screen.getByRole('button', { name: 'Fresh start' });
  const bubbles = () => document.querySelectorAll('[data-placeholder-bubble]').length;

  it('does nothing with the main assistant focused', () => {
    focus('Olvy');
    const startFresh = vi.fn(async () => ({}));
    mount((clock) => <ConversationDrawer clock={clock} startFresh={startFresh} />);
    fireEvent.click(button());
    expect(startFresh).not.toHaveBeenCalled();
    expect(bubbles()).toBe(0);
    expect(button()).toHaveAttribute('title', 'Fresh start — get Olvy out of a rut');
  });

  it('keeps the placeholders up for 1.5 s although the answer came at 10 ms, then shows done for 2.2 s', async () => {
    focus('Juno');
    for (let i = 0; i < 8; i++) act(() => chat().addMessage('olvy', message(`m${i}`, 'olvy')));
    let answer!: () => void;
    const startFresh = vi.fn(() => new Promise<void>((resolve) => (answer = resolve)));
    const { clock } = mount((c) => <ConversationDrawer clock={c} startFresh={startFresh} />);
    expect(button()).toHaveAttribute('title', 'Fresh start — get Juno out of a rut');
    fireEvent.click(button());
    expect(startFresh).toHaveBeenCalledWith('h-juno');
    expect([bubbles(), button().getAttribute('title')]).toEqual([6, 'Refreshing…']);
    expect(button()).toBeDisabled();
    await act(async () => {
      clock.advance(10);
      answer();
    });
    await act(async () => clock.advance(1489));
    expect(bubbles()).toBe(6);
    await act(async () => clock.advance(1));
    expect(bubbles()).toBe(0);
    expect(button()).toHaveAttribute('title', 'Juno is working from a clean slate');
    expect(screen.getByText('Conversation refreshed.')).toBeInTheDocument();
    await act(async () => clock.advance(2199));
    expect(button()).toHaveAttribute('title', 'Juno is working from a clean slate');
    await act(async () => clock.advance(1));
    expect(button()).toHaveAttribute('title', 'Fresh start — get Juno out of a rut');
  });

  it('shows a failure for 4 s, with 3 placeholders for a single message, and no wait under reduced motion', async () => {
    focus('Juno');
    act(() => chat().addMessage('olvy', message('m0', 'olvy')));
    const startFresh = vi.fn(async () => Promise.reject(new Error('down')));
    const { clock } = mount((c) => <ConversationDrawer clock={c} startFresh={startFresh} reducedMotion />);
    fireEvent.click(button());
    expect(bubbles()).toBe(3);
    await act(async () => clock.advance(0));
    expect(button()).toHaveAttribute('title', "Couldn't refresh — try again.");
    expect(screen.getByText('Refresh failed.')).toBeInTheDocument();
    fireEvent.click(button());
    expect(startFresh).toHaveBeenCalledTimes(1);
    await act(async () => clock.advance(3999));
    expect(button()).toHaveAttribute('title', "Couldn't refresh — try again.");
    await act(async () => clock.advance(1));
    expect(button()).toHaveAttribute('title', 'Fresh start — get Juno out of a rut');
  });
});

const steps = () =>
  screen.queryByRole('list', { name: 'Live steps' })
    ? within(screen.getByRole('list', { name: 'Live steps' }))
        .getAllByRole('listitem')
        .map((item) => `${item.querySelector('.chat-step-text')?.textContent}:${item.getAttribute('data-phase')}`)
    : [];

describe('the chat window', () => {
  it("shows the named companion's status lines and live steps, in its colour, with the disclosure", async () => {
    act(() => {
      useSwarmStore.getState().setOrchestratorsFromHelpers(HELPERS.slice(0, 2));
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
      chat().setWsStatus('connected');
    });
    const { engine } = mount(() => <ChatWindow companionId="h-juno" />);
    expect(screen.getByText('JUNO')).toBeInTheDocument();
    expect(screen.getByRole('img', { name: 'WebSocket: connected' })).toBeInTheDocument();
    expect(screen.getByLabelText('AI disclosure')).toHaveTextContent('AI-generated · responses may be inaccurate');
    expect(steps()).toEqual(['web search:complete']);
    const received = screen.getByRole('list', { name: 'Messages' }).querySelector('[data-message-id="received-t1"]');
    expect(received?.querySelector('.chat-status-title')?.textContent).toBe('Task received from Olvy');
    expect(received?.getAttribute('data-status-phase')).toBe('received');
    expect(engine.switchCompanion).toHaveBeenLastCalledWith('juno');
    await vi.waitFor(() => expect(useSwarmStore.getState().orchestrators.some((o) => o.id === 'h-juno')).toBe(true));
  });

  it.each<[string, string | undefined, string, string]>([
    ['a companion by id', 'h-juno', 'Juno', 'juno'],
    ['the main assistant by name before the list came', 'olvy', 'Olvy', 'olvy'],
    ['nothing named, Juno focused', undefined, 'Juno', 'juno'],
    ['the brain focused', undefined, 'Olvy', 'olvy'],
  ])('with %s shows %s', (name, companionId, shown, slug) => {
    act(() => {
      const swarm = useSwarmStore.getState();
      if (name !== 'the main assistant by name before the list came')
        swarm.setOrchestratorsFromHelpers(HELPERS.slice(1, 2));
      const entries = useSwarmStore.getState().orchestrators;
      swarm.setFocusIndex(
        entries.findIndex((o) => (name === 'the brain focused' ? o.kind === 'brain' : o.label === 'Juno')),
      );
    });
    const { engine } = mount(() => <ChatWindow companionId={companionId} />);
    expect(screen.getByRole('region', { name: `Chat with ${shown}` })).toBeInTheDocument();
    expect(engine.switchCompanion).toHaveBeenLastCalledWith(slug);
  });

  it("files the shown companion's finished steps into its reply after 7 s of quiet", () => {
    act(() => {
      chat().addMessage('olvy', message('r1', 'olvy', { content: 'Here you go.' }));
      chat().addStatusAck({ id: 'a1', agentSlug: 'olvy', text: 'Searching the web', phase: 'complete', timestamp: 1 });
    });
    const { clock } = mount((c) => <ChatWindow companionId="olvy" clock={c} />);
    act(() => clock.advance(LINGER_MS - 1));
    expect(steps()).toEqual(['Searching the web:complete']);
    act(() => clock.advance(1));
    expect(steps()).toEqual([]);
    expect(chat().messages.olvy?.[0]?.toolTrail?.map((a) => a.id)).toEqual(['a1']);
  });
});

describe("the attachments' pieces in a chat view", () => {
  const area = () => screen.getByRole('form', { name: 'Send a message' }).parentElement!.parentElement!;

  it.each<[string, (useFiles: UseComposerFiles) => ReactNode, string]>([
    ['the drawer', (useFiles) => <ConversationDrawer useFiles={useFiles} />, 'drawer'],
    ['the chat window', (useFiles) => <ChatWindow companionId="olvy" useFiles={useFiles} />, 'chat'],
  ])('%s places the button, chips and overlay, and hands drags on', (_name, view, scope) => {
    const files = pieces({
      button: <button type="button">Attach</button>,
      chips: <p>tides.txt</p>,
      overlay: <p>Drop files here</p>,
    });
    const useFiles = vi.fn(() => files);
    mount(() => view(useFiles));
    expect(useFiles).toHaveBeenCalledWith(scope);
    expect(within(screen.getByRole('form', { name: 'Send a message' })).getByRole('button', { name: 'Attach' }));
    expect(screen.getByText('tides.txt')).toBeInTheDocument();
    expect(screen.getByText('Drop files here')).toBeInTheDocument();
    fireEvent.dragEnter(area());
    fireEvent.drop(area());
    expect(files.dropZone.onDragEnter).toHaveBeenCalledTimes(1);
    expect(files.dropZone.onDrop).toHaveBeenCalledTimes(1);
  });

  it('shows no attach button and no overlay without them', () => {
    mount(() => <ConversationDrawer />);
    fireEvent.dragEnter(area(), { dataTransfer: { types: ['Files'], files: [] } });
    expect(screen.queryByRole('button', { name: 'Attach' })).toBeNull();
    expect(screen.queryByText('Drop files here')).toBeNull();
  });
});
