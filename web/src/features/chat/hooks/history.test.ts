// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { historyMessage, refreshedReplies } from './history';
import { configMessage } from './config-requests';

const base = { id: 'm1', direction: 'outbound', content: 'Hi', sent_at: '2030-05-01T10:00:00Z', channel: 'web' };

describe('a stored message in the chat', () => {
  it.each([
    ['a synthetic message is not shown', { extra_data: { synthetic: true } }, null],
    ['an approval message is not shown', { content_type: 'approval' }, null],
    [
      'the client id wins, and a user message is inbound',
      { direction: 'inbound', extra_data: { client_id: 'user-1' } },
      { id: 'user-1', role: 'user' },
    ],
    [
      'a status line has its phase, "executing" by default',
      { content_type: 'status' },
      { channel: 'status', statusPhase: 'executing' },
    ],
    [
      'a spoken message is on the voice channel',
      { input_modality: 'voice', channel: 'telegram' },
      { channel: 'voice' },
    ],
    ['no channel means web', { channel: undefined }, { channel: 'web' }],
    ['a bot end is kept as such', { extra_data: { client_id: 'bot-done-7' } }, { botAck: true }],
    [
      'attachments with defaults',
      { extra_data: { attachments: [{ file_id: 'f1', name: 'a.pdf', size_bytes: 10 }, { size: 4 }, {}] } },
      {
        attachments: [
          { id: 'f1', name: 'a.pdf', size: 10 },
          { id: '', name: 'file', size: 4 },
          { id: '', name: 'file', size: 0 },
        ],
      },
    ],
    [
      'a single artifact becomes a list',
      { artifact: { title: 'Report', action_target: '/r' } },
      { artifacts: [{ title: 'Report', action_target: '/r' }] },
    ],
    [
      'a list of artifacts stays one',
      { artifact: { artifacts: [{ title: 'A' }, { title: 'B' }] } },
      { artifacts: [{ title: 'A' }, { title: 'B' }] },
    ],
    [
      'a tool trail becomes finished steps',
      {
        extra_data: {
          tool_trail: [
            { text: 'Searching', tool_name: 'search', ok: true },
            { text: 'Oops', phase: 'failed' },
          ],
        },
      },
      {
        toolTrail: [
          {
            id: 'trail-m1-0',
            agentSlug: 'juno',
            text: 'Searching',
            phase: 'complete',
            timestamp: 0,
            toolName: 'search',
            ok: true,
          },
          { id: 'trail-m1-1', agentSlug: 'juno', text: 'Oops', phase: 'failed', timestamp: 0 },
        ],
      },
    ],
    [
      'a configuration request loses its prefix and keeps its label',
      {
        direction: 'inbound',
        content: '[Canvas config — "Q3", node: n1] make it blue',
        extra_data: { config_source: 'canvas_config', config_source_label: 'Canvas Config — Q3' },
      },
      { content: 'make it blue', configSource: 'canvas_config', configSourceLabel: 'Canvas Config — Q3' },
    ],
    [
      'an automation shows its instruction under its name',
      {
        direction: 'inbound',
        content: '[Automation: Digest] ...',
        extra_data: { automation: true, automation_name: 'Digest', prompt: 'Summarise my inbox' },
      },
      { content: 'Summarise my inbox', configSource: 'automation', configSourceLabel: 'Automation: Digest' },
    ],
    [
      'the webhook block at the end is removed',
      { content: 'Order received\n\n[WEBHOOK_CONTEXT]{"a":1}[/WEBHOOK_CONTEXT]' },
      { content: 'Order received' },
    ],
  ])('%s', (_label, fields, expected) => {
    const message = historyMessage({ ...base, ...fields }, 'juno');
    if (expected === null) expect(message).toBeNull();
    else expect(message).toMatchObject(expected);
  });
});

describe('a history refresh', () => {
  const shown = [
    {
      id: 'r1',
      role: 'assistant' as const,
      content: 'Done: report ready',
      timestamp: '2030-05-01T10:00:00.000Z',
      agentSlug: 'juno',
    },
  ];
  it('adds only replies that are new, recent and not shown under another id', () => {
    const since = Date.parse('2030-05-01T10:01:00Z');
    const fresh = refreshedReplies(
      [
        { id: 'u1', direction: 'inbound', content: 'Me', sent_at: '2030-05-01T10:01:00Z' },
        { id: 'old', content: 'Old one', sent_at: '2030-05-01T10:00:30Z' },
        { id: 'r1', content: 'Again', sent_at: '2030-05-01T10:01:00Z' },
        { id: 'r2', content: ' Done: report ready ', sent_at: '2030-05-01T10:01:50Z' },
        { id: 'r3', content: '', sent_at: '2030-05-01T10:01:00Z' },
        { id: 'r4', content: 'Done: report ready', sent_at: '2030-05-01T10:03:00Z' },
        { id: 'r5', content: 'A new finding', sent_at: '2030-05-01T10:00:50Z', extra_data: { synthetic: false } },
      ],
      'juno',
      shown,
      since,
    );
    expect(fresh.map((m) => m.id)).toEqual(['r4', 'r5']);
  });
});

describe('configuration requests', () => {
  it.each([
    [
      { message: 'make it blue', source: 'canvas_config', name: 'Q3', nodeId: 'n1' },
      '[Canvas config — "Q3", node: n1] make it blue',
      'Canvas Config — Q3',
    ],
    [
      { message: 'swap it', slotId: 's2', source: 'canvas_config', name: 'Q3' },
      '[Widget config — slot: s2] swap it',
      'Canvas Config — Q3',
    ],
    [
      { message: 'calmer', source: 'companion_config', name: 'Juno', id: 'h1' },
      '[Companion config — Juno (h1)] calmer',
      'Companion Config — Juno',
    ],
    [
      { message: 'faster', source: 'bot_config', name: 'Scout', parentName: 'Juno' },
      '[Bot config — Scout, parent: Juno] faster',
      'Bot Config — Scout',
    ],
    [
      { message: 'wider', source: 'dashboard_config', name: 'Home', id: 'd1', cardId: 'c9' },
      '[Dashboard config — "Home" (d1), card: c9] wider',
      'Dashboard Config — Home',
    ],
    [
      { message: 'check', source: 'validate_integration', name: 'Mail' },
      '[Validate integration — "Mail"] check',
      'Validate — Mail',
    ],
    [
      { message: 'tidy', source: 'skill_config', name: 'Taxes' },
      '[Skill config — "Taxes"] tidy',
      'Skill Config — Taxes',
    ],
    [{ message: 'hello' }, '[widget_swap] hello', 'Widget Config'],
    [{ message: 'hello', source: 'config_popup' }, '[config_popup] hello', 'Config Request'],
    [{ message: 'hello', source: 'odd_place' }, '[odd_place] hello', 'odd_place'],
  ])('%j is sent as %j labelled %j', (request, text, label) => {
    expect(configMessage(request)).toMatchObject({ text, label, display: request.message });
  });

  it('ignores a request without a message', () => {
    expect(configMessage({ source: 'canvas_config', name: 'Q3' })).toBeNull();
  });
});
