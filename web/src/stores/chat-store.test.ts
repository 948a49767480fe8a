// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { systemClock } from '../lib/clock';
import { runSessionEnd } from '../lib/session-end';
import { chatClock, initialChatData, setLeadingCharOpacity, useChatStore, type ChatState } from './chat-store';
import type { ChatArtifact, ChatMessage, StatusAck } from './chat-types';
import { ManualClock } from '../test/fakes';

const chat = () => useChatStore.getState();

const msg = (id: string, fields: Partial<ChatMessage> = {}): ChatMessage => ({
  id,
  role: 'assistant',
  content: `text of ${id}`,
  timestamp: '2026-01-01T00:00:00.000Z',
  agentSlug: 'juno',
  ...fields,
});

const ack = (id: string, fields: Partial<StatusAck> = {}): StatusAck => ({
  id,
  agentSlug: 'juno',
  text: `step ${id}`,
  phase: 'executing',
  timestamp: 1,
  ...fields,
});

const approval = (id: string, approvalId: string, fields: Partial<StatusAck> = {}) =>
  ack(id, { approval: { approvalId, askText: 'May I?', doneText: 'Done: sent the mail', danger: false }, ...fields });

const doc = (target: string, title = target): ChatArtifact => ({ type: 'file', title, action_target: target });

// Counts notifications and keeps the state before each operation under test.
function watch() {
  let notified = 0;
  const stop = useChatStore.subscribe(() => void (notified += 1));
  return { count: () => notified, stop };
}

beforeEach(() => {
  chatClock.current = Object.assign(new ManualClock(), { time: Date.parse('2026-03-01T10:00:00Z') });
  chat().reset();
});
afterEach(() => {
  chat().reset();
  chatClock.current = systemClock;
});

describe('operations that change nothing', () => {
  const cases: Array<[string, (s: ChatState) => void, (s: ChatState) => void]> = [
    [
      'adding an id already present',
      (s) => s.addMessage('juno', msg('m1')),
      (s) => s.addMessage('juno', msg('m1', { content: 'other' })),
    ],
    ['removing a step that is not there', () => {}, (s) => s.removeStatusAck('nope')],
    [
      'clearing the steps of a companion without any',
      (s) => s.addStatusAck(ack('a1')),
      (s) => s.clearStatusAcks('pax'),
    ],
    ['marking an active companion active again', (s) => s.setAgentActive('juno'), (s) => s.setAgentActive('juno')],
    ['marking an idle companion idle', () => {}, (s) => s.setAgentIdle('juno')],
    ['adding an open delegation again', (s) => s.addDispatchPair('h1', 'h2'), (s) => s.addDispatchPair('h1', 'h2')],
    [
      'removing delegations of an uninvolved id',
      (s) => s.addDispatchPair('h1', 'h2'),
      (s) => s.removeDispatchPairsFor('h3'),
    ],
    ['setting the same stream status', (s) => s.setWsStatus('connected'), (s) => s.setWsStatus('connected')],
    ['a pending id without a slug', () => {}, (s) => s.setPendingMessageId('x', null)],
    [
      'freezing a companion without steps',
      (s) => s.addMessage('juno', msg('m1')),
      (s) => s.freezeLingeringAcks('juno'),
    ],
    [
      'freezing with a pending approval',
      (s) => {
        s.addStatusAck(ack('a1'));
        s.addStatusAck(approval('a2', 'ap1'));
      },
      (s) => s.freezeLingeringAcks('juno'),
    ],
    [
      'resolving an unknown approval',
      (s) => s.addStatusAck(ack('a1')),
      (s) => s.resolveApprovalAck('nope', 'approved'),
    ],
    ['renaming to the same slug', (s) => s.addMessage('juno', msg('m1')), (s) => s.renameAgent('juno', 'juno')],
    ['renaming a slug without messages', (s) => s.setStreamingText('hi', 'pax'), (s) => s.renameAgent('pax', 'max')],
    [
      'finalizing a status line already filed as it is',
      (s) => s.addMessage('juno', msg('s1', { channel: 'status' })),
      (s) => s.finalizeMessage('juno', msg('s1', { channel: 'status' })),
    ],
    [
      'patching a message that is not there',
      (s) => s.addMessage('juno', msg('m1')),
      (s) => s.patchMessage('juno', 'm2', { content: 'x' }),
    ],
    [
      'patching a message with what it already holds',
      (s) => s.addMessage('juno', msg('m1', { statusPhase: 'received' })),
      (s) => s.patchMessage('juno', 'm1', { content: 'text of m1', statusPhase: 'received' }),
    ],
    [
      'the same login failure again',
      (s) => s.setByoAuthError('juno', 'm1', 'expired'),
      (s) => s.setByoAuthError('juno', 'm1', 'expired'),
    ],
  ];
  it.each(cases)('%s keeps every reference and notifies nobody', (_label, given, operation) => {
    given(chat());
    const before = chat();
    const watcher = watch();
    operation(chat());
    watcher.stop();
    expect(watcher.count()).toBe(0);
    expect(chat()).toBe(before);
  });
});

describe('changes replace only what they touch', () => {
  it('adding a message replaces the message map and that list, nothing else', () => {
    chat().addMessage('pax', msg('p1', { agentSlug: 'pax' }));
    chat().addStatusAck(ack('a1'));
    const before = chat();
    const watcher = watch();
    chat().addMessage('juno', msg('m1'));
    expect(watcher.count()).toBe(1);
    const after = chat();
    expect(after.messages).not.toBe(before.messages);
    expect(after.messages.pax).toBe(before.messages.pax);
    expect(after.statusAcks).toBe(before.statusAcks);
    expect(after.activeAgents).toBe(before.activeAgents);
    expect(after.pendingArtifacts).toBe(before.pendingArtifacts);
  });

  it('writes the fading character without notifying', () => {
    const watcher = watch();
    setLeadingCharOpacity(0.4);
    expect(watcher.count()).toBe(0);
    expect(chat()._leadingCharOpacity).toBe(0.4);
  });
});

describe('messages and artifacts', () => {
  it('adds an id already present under another companion', () => {
    chat().addMessage('juno', msg('m1'));
    chat().addMessage('pax', msg('m1', { agentSlug: 'pax' }));
    expect(chat().messages.pax?.map((m) => m.id)).toEqual(['m1']);
  });

  it.each([
    ['a reply gets only the artifact not shown yet, and the pending list empties', msg('r2'), ['b'], undefined],
    ['a status line leaves the pending list alone', msg('s2', { channel: 'status' }), undefined, ['a', 'b']],
  ])('%s', (_label, message, artifactsOnMessage, pendingAfter) => {
    chat().addMessage('juno', msg('r1', { artifacts: [doc('a')] }));
    chat().setPendingArtifact('juno', doc('a', 'A again'));
    chat().setPendingArtifact('juno', doc('b'));
    chat().addMessage('juno', message);
    expect(
      chat()
        .messages.juno?.at(-1)
        ?.artifacts?.map((a) => a.action_target),
    ).toEqual(artifactsOnMessage);
    expect(chat().pendingArtifacts.juno?.map((a) => a.action_target)).toEqual(pendingAfter);
  });

  it('patching a message changes only the given fields and keeps its place', () => {
    chat().addMessage('juno', msg('m1'));
    chat().addMessage('juno', msg('m2', { channel: 'status', statusPhase: 'received', artifacts: [doc('a')] }));
    chat().addMessage('juno', msg('m3'));
    chat().patchMessage('juno', 'm2', { content: 'Juno — failed', statusPhase: 'failed' });
    expect(chat().messages.juno?.map((m) => [m.id, m.content, m.statusPhase])).toEqual([
      ['m1', 'text of m1', undefined],
      ['m2', 'Juno — failed', 'failed'],
      ['m3', 'text of m3', undefined],
    ]);
    expect(chat().messages.juno?.[1]?.artifacts).toEqual([doc('a')]);
  });

  it('finalizing a reply equal to the last one appends nothing but ends the streaming state', () => {
    chat().addMessage('juno', msg('r1', { content: 'Same words' }));
    chat().setStreamingText('Same wo', 'juno');
    chat().setPendingMessageId('r2', 'juno');
    chat().setThinkingAgent('juno');
    chat().finalizeMessage('juno', msg('r2', { content: 'Same words' }));
    expect(chat().messages.juno?.map((m) => m.id)).toEqual(['r1']);
    expect(chat().streamingTexts).toEqual({});
    expect(chat().pendingMessageIds).toEqual({});
    expect(chat().thinkingAgent).toBeNull();
  });

  it('files a running step into the reply as complete and keeps the approval step', () => {
    chat().addStatusAck(ack('run'));
    chat().addStatusAck(approval('ask', 'ap1'));
    chat().addStatusAck(ack('other', { agentSlug: 'pax' }));
    chat().finalizeMessage('juno', msg('r1'));
    const reply = chat().messages.juno?.[0];
    expect(reply?.toolTrail?.map((s) => [s.id, s.phase])).toEqual([['run', 'complete']]);
    expect(chat().statusAcks.map((s) => s.id)).toEqual(['ask', 'other']);
  });

  it('finalizing an id already present keeps its place and takes the newer step of the same id', () => {
    chat().addMessage('juno', msg('r1', { toolTrail: [ack('t1', { text: 'old' }), ack('t2')] }));
    chat().addMessage('juno', msg('u1', { role: 'user' }));
    chat().finalizeMessage('juno', msg('r1', { content: 'final', toolTrail: [ack('t1', { text: 'new' }), ack('t3')] }));
    const list = chat().messages.juno ?? [];
    expect(list.map((m) => m.id)).toEqual(['r1', 'u1']);
    expect(list[0]?.content).toBe('final');
    expect(list[0]?.toolTrail?.map((s) => `${s.id}:${s.text}`)).toEqual(['t1:new', 't2:step t2', 't3:step t3']);
  });

  it('a finalized reply takes the pending artifacts that no other message shows', () => {
    chat().addMessage('juno', msg('r0', { artifacts: [doc('a')] }));
    chat().setPendingArtifact('juno', doc('a'));
    chat().setPendingArtifact('juno', doc('b'));
    chat().finalizeMessage('juno', msg('r1', { artifacts: [doc('c'), doc('c')] }));
    expect(
      chat()
        .messages.juno?.at(-1)
        ?.artifacts?.map((a) => a.action_target),
    ).toEqual(['c', 'b']);
    expect(chat().pendingArtifacts.juno).toBeUndefined();
  });
});

describe('steps', () => {
  it('freezing a companion without a reply drops its plain steps', () => {
    chat().addStatusAck(ack('a1'));
    chat().addStatusAck(ack('a2', { agentSlug: 'pax' }));
    chat().freezeLingeringAcks('juno');
    expect(chat().statusAcks.map((s) => s.id)).toEqual(['a2']);
  });

  it('freezing files new steps into the last reply, failed ones staying failed', () => {
    chat().addMessage('juno', msg('r1', { toolTrail: [ack('a1', { phase: 'complete' })] }));
    chat().addMessage('juno', msg('s1', { channel: 'status' }));
    chat().addStatusAck(ack('a1'));
    chat().addStatusAck(ack('a2', { phase: 'failed' }));
    chat().addStatusAck(ack('a3', { phase: 'reviewing' }));
    chat().freezeLingeringAcks('juno');
    expect(chat().messages.juno?.[0]?.toolTrail?.map((s) => `${s.id}:${s.phase}`)).toEqual([
      'a1:complete',
      'a2:failed',
      'a3:complete',
    ]);
    expect(chat().statusAcks).toEqual([]);
  });

  describe('a finished delegation joins the turn that started it', () => {
    // The first turn delegated task t1 to Pax (and t0 to Juno, finished then); the second turn is under way.
    const earlier = () =>
      msg('r1', {
        agentSlug: 'olvy',
        toolTrail: [
          ack('dispatch-t0', { phase: 'complete' }),
          ack('done-t0'),
          ack('dispatch-t1', { phase: 'complete' }),
        ],
      });
    const step = (id: string, text: string) => ack(id, { agentSlug: 'olvy', text, phase: 'complete' });
    const trails = () =>
      Object.fromEntries((chat().messages.olvy ?? []).map((m) => [m.id, (m.toolTrail ?? []).map((a) => a.id)]));

    it.each([
      // steps waiting when the turn is filed, the trails after filing
      [
        'an earlier task finishing during this turn',
        [step('done-t1', 'Pax finished'), step('tool-search', 'search')],
        { r1: ['dispatch-t0', 'done-t0', 'dispatch-t1', 'done-t1'], r2: ['tool-search'] },
      ],
      [
        'the step of a task the earlier turn already filed, once',
        [step('done-t0', 'Juno finished')],
        { r1: ['dispatch-t0', 'done-t0', 'dispatch-t1'] },
      ],
      [
        'a task this turn delegated and saw finish',
        [step('dispatch-t2', 'delegating to Juno'), step('done-t2', 'Juno finished')],
        { r1: ['dispatch-t0', 'done-t0', 'dispatch-t1'], r2: ['dispatch-t2', 'done-t2'] },
      ],
    ])('%s', (_label, waiting, expected) => {
      chat().addMessage('olvy', earlier());
      for (const each of waiting) chat().addStatusAck(each);
      chat().finalizeMessage('olvy', msg('r2', { agentSlug: 'olvy' }));
      expect(trails()).toEqual({ r2: [], ...expected });
      expect(chat().statusAcks).toEqual([]);
    });

    it('also when the steps are frozen after the turn went quiet', () => {
      chat().addMessage('olvy', earlier());
      chat().addMessage('olvy', msg('r2', { agentSlug: 'olvy' }));
      chat().addStatusAck(step('done-t1', 'Pax finished'));
      chat().addStatusAck(step('tool-read', 'read'));
      chat().freezeLingeringAcks('olvy');
      expect(trails()).toEqual({ r1: ['dispatch-t0', 'done-t0', 'dispatch-t1', 'done-t1'], r2: ['tool-read'] });
    });
  });

  it('a step with an existing id moves to the end', () => {
    chat().addStatusAck(ack('a1'));
    chat().addStatusAck(ack('a2'));
    chat().addStatusAck(ack('a1', { text: 'again' }));
    expect(chat().statusAcks.map((s) => `${s.id}:${s.text}`)).toEqual(['a2:step a2', 'a1:again']);
  });

  it('approving twice adds the done line once; denying only removes', () => {
    chat().addStatusAck(approval('ask', 'ap1'));
    chat().addStatusAck(approval('ask-2', 'ap1', { agentSlug: 'juno' }));
    chat().resolveApprovalAck('ap1', 'approved');
    chat().addStatusAck(approval('ask', 'ap1'));
    chat().resolveApprovalAck('ap1', 'approved');
    expect(chat().statusAcks).toEqual([]);
    expect(chat().messages.juno).toEqual([
      {
        id: 'approval-done-ap1',
        role: 'assistant',
        content: 'Done: sent the mail',
        timestamp: '2026-03-01T10:00:00.000Z',
        agentSlug: 'juno',
        channel: 'status',
        statusPhase: 'complete',
      },
    ]);
    chat().addStatusAck(approval('ask', 'ap2'));
    chat().resolveApprovalAck('ap2', 'denied');
    expect(chat().statusAcks).toEqual([]);
    expect(chat().messages.juno).toHaveLength(1);
  });
});

describe('markers, delegations and renames', () => {
  it('streaming text for one companion clears the thinking marker another holds', () => {
    chat().setThinkingAgent('pax');
    chat().setStreamingText('Hel', 'juno');
    expect(chat().thinkingAgent).toBeNull();
    chat().setPendingMessageId('r1', 'juno');
    chat().setStreamingText(null, 'juno');
    expect([chat().streamingTexts, chat().pendingMessageIds]).toEqual([{}, {}]);
  });

  it('removes the delegations in which the id stands on either side, and only those', () => {
    for (const [from, to] of [
      ['h1', 'h2'],
      ['h3', 'h1'],
      ['h11', 'h2'],
      ['h3', 'xh1'],
      ['h2', 'h3'],
    ]) {
      chat().addDispatchPair(from!, to!);
    }
    chat().removeDispatchPairsFor('h1');
    expect([...chat().activeDispatchPairs]).toEqual(['h11:h2', 'h3:xh1', 'h2:h3']);
  });

  it('a rename moves everything filed under the old slug but the delegations and the login failure', () => {
    chat().addMessage('juno', msg('m1'));
    chat().setStreamingText('Hi', 'juno');
    chat().setPendingMessageId('r9', 'juno');
    chat().setPendingArtifact('juno', doc('a'));
    chat().setThinkingAgent('juno');
    chat().setAgentActive('juno');
    chat().setAgentActive('pax');
    chat().addStatusAck(ack('a1'));
    chat().addDispatchPair('h1', 'h2');
    chat().setByoAuthError('juno', 'r9', 'expired');
    chat().renameAgent('juno', 'june');
    const s = chat();
    expect(s.messages.juno).toBeUndefined();
    expect(s.messages.june?.map((m) => [m.id, m.agentSlug])).toEqual([['m1', 'june']]);
    expect([s.streamingTexts, s.pendingMessageIds]).toEqual([{ june: 'Hi' }, { june: 'r9' }]);
    expect(Object.keys(s.pendingArtifacts)).toEqual(['june']);
    expect([s.thinkingAgent, [...s.activeAgents].sort()]).toEqual(['june', ['june', 'pax']]);
    expect(s.statusAcks[0]?.agentSlug).toBe('june');
    expect([...s.activeDispatchPairs]).toEqual(['h1:h2']);
    expect(s.byoAuthError?.agentSlug).toBe('juno');
  });
});

it('a session end brings every field back to its first value', () => {
  chat().setWsStatus('connected');
  chat().setPendingArtifact('juno', doc('a'));
  chat().addMessage('juno', msg('m1'));
  chat().setByoAuthError('juno', 'm1', 'expired');
  runSessionEnd();
  const { messages, wsStatus, pendingArtifacts, byoAuthError, activeAgents, statusAcks } = chat();
  const first = initialChatData();
  expect({ messages, wsStatus, pendingArtifacts, byoAuthError, statusAcks }).toEqual({
    messages: first.messages,
    wsStatus: 'disconnected',
    pendingArtifacts: {},
    byoAuthError: null,
    statusAcks: [],
  });
  expect(activeAgents.size).toBe(0);
});
