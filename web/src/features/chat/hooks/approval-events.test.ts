// @vitest-environment node
import { beforeEach, describe, expect, it } from 'vitest';
import { useChatStore } from '../../../stores/chat-store';
import { useNotificationStore } from '../../../stores/notification-store';
import { accentOfAgent } from '../../../stores/orb-themes';
import { useSwarmStore } from '../../../stores/swarm-store';
import { ManualClock, memoryStorage } from '../../../test/fakes';
import { createAccountNotes } from './account-notes';
import { createApprovalHandlers, DRAWER_OPEN_EVENT } from './approval-events';
import { emptyStreamHooks, type Payload, type StreamContext } from './stream-context';

const chat = () => useChatStore.getState();
const notes = () => useNotificationStore.getState().notifications;
const START = Date.parse('2030-05-01T10:00:00Z');

function rig() {
  const clock = new ManualClock();
  clock.time = START;
  const raised: Array<[string, unknown]> = [];
  const context: StreamContext = {
    chat,
    modes: { billingMode: null, inferenceMode: null },
    notes: createAccountNotes(),
    companionCache: new Map(),
    invalidate: () => {},
    raise: (name, detail) => void raised.push([name, detail]),
    storage: memoryStorage(),
    updateUser: () => {},
    isDesktop: false,
    hooks: emptyStreamHooks(),
  };
  const handlers = createApprovalHandlers({ chat, clock, context });
  const emit = (type: 'tool_approval_request' | 'tool_approval_resolved', payload: Payload) =>
    handlers[type]!(payload, context);
  return { emit, raised };
}

// The roster with Olvy and Juno, the named one in focus.
function focus(label: string) {
  useSwarmStore.getState().setOrchestratorsFromHelpers([
    { id: 'h-olvy', name: 'Olvy', is_orchestrator: true },
    { id: 'h-juno', name: 'Juno', is_orchestrator: true },
  ]);
  const index = useSwarmStore.getState().orchestrators.findIndex((entry) => entry.label === label);
  useSwarmStore.getState().setFocusIndex(index);
}

describe('tool_approval_request', () => {
  beforeEach(() => focus('Olvy'));

  it.each([
    // who asks, focused, notified
    ['Olvy', 'Olvy', false],
    ['Juno', 'Juno', false],
    ['Juno', 'Olvy', true],
    ['Olvy', 'Juno', true],
  ])('%s asking while %s is focused: notified %s', (helper, focused, notified) => {
    focus(focused);
    const { emit, raised } = rig();
    chat().setThinkingAgent(helper.toLowerCase());
    emit('tool_approval_request', { approval_id: 'a1', helper_name: helper, tool_name: 'send_email' });
    const slug = helper.toLowerCase();
    expect(raised).toEqual([[DRAWER_OPEN_EVENT, { source: 'approval', companionSlug: slug }]]);
    expect(chat().statusAcks).toEqual([
      {
        id: 'approval-a1',
        agentSlug: slug,
        text: 'Send your workspace',
        phase: 'received',
        timestamp: START,
        color: accentOfAgent(slug),
        approval: { approvalId: 'a1', askText: 'Send your workspace', doneText: 'Sent your workspace', danger: false },
      },
    ]);
    expect(chat().thinkingAgent).toBeNull();
    expect(notes().map((n) => n.summary)).toEqual(notified ? ['Requesting permission to send email'] : []);
  });

  it('fills the notification from the payload', () => {
    focus('Olvy');
    const { emit } = rig();
    emit('tool_approval_request', {
      approval_id: 'a2',
      helper_name: 'Juno',
      tool_name: 'GMAIL_SEND_EMAIL',
      display_tool: 'Send Mail',
      tool_input: { to: 'ada@example.com', body: 'x'.repeat(200) },
    });
    const [note] = notes();
    expect(note).toMatchObject({
      id: 'approval-a2',
      type: 'approval',
      agentName: 'Juno',
      summary: 'Requesting permission to send mail',
      timestamp: new Date(START).toISOString(),
      approvalId: 'a2',
      toolName: 'GMAIL_SEND_EMAIL',
      companionSlug: 'juno',
    });
    expect(note?.toolInput).toBe(JSON.stringify({ to: 'ada@example.com', body: 'x'.repeat(200) }).slice(0, 80));
    expect(chat().statusAcks[0]?.text).toBe('Send an email in Gmail');
  });

  it.each([
    // payload, agent name, tool input
    [{ companion_name: 'Pax', display_detail: 'title=Q3', tool_input: 'ignored' }, 'Pax', 'title=Q3'],
    [{ tool_input: 'raw text' }, 'Companion', 'raw text'],
    [{}, 'Companion', undefined],
  ])('without a helper name: %j', (extra, agentName, toolInput) => {
    focus('Juno');
    const { emit } = rig();
    emit('tool_approval_request', { approval_id: 'a3', tool_name: 'NOTION_DELETE_PAGE', ...extra });
    expect(notes()[0]).toMatchObject({ agentName, companionSlug: 'olvy' });
    expect(notes()[0]?.toolInput).toBe(toolInput);
    expect(chat().statusAcks[0]?.agentSlug).toBe('olvy');
    expect(chat().statusAcks[0]?.approval?.danger).toBe(true);
  });

  it('ignores a request without an approval id', () => {
    const { emit, raised } = rig();
    emit('tool_approval_request', { helper_name: 'Juno', tool_name: 'send_email' });
    expect([raised, chat().statusAcks, notes()]).toEqual([[], [], []]);
  });
});

describe('tool_approval_resolved', () => {
  it.each([
    [true, 'approved', ['Sent an email in Gmail']],
    [false, 'denied', []],
    [undefined, 'denied', []],
  ])('approved %s resolves both stores as %s', (approved, result, doneLines) => {
    focus('Olvy');
    const { emit } = rig();
    emit('tool_approval_request', { approval_id: 'a1', helper_name: 'Juno', tool_name: 'GMAIL_SEND_EMAIL' });
    emit('tool_approval_resolved', { approval_id: 'a1', ...(approved === undefined ? {} : { approved }) });
    expect(notes()[0]).toMatchObject({ resolved: true, resolvedResult: result });
    expect(chat().statusAcks).toEqual([]);
    expect((chat().messages.juno ?? []).map((m) => m.content)).toEqual(doneLines);
  });
});
