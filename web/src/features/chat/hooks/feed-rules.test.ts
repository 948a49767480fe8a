// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { ChatMessage, StatusAck } from '../../../stores/chat-store';
import {
  activityPhase,
  formatDuration,
  relativeTime,
  shortStepText,
  sourceLabel,
  statusLineCompanion,
  statusLineShown,
  stepCompanion,
  trailDuration,
} from './feed-rules';

describe('formatDuration', () => {
  it.each([
    [0, '0ms'],
    [999, '999ms'],
    [1_000, '1.0s'],
    [2_000, '2.0s'],
    [59_949, '59.9s'],
    [65_000, '1m 05s'],
    [600_000, '10m 00s'],
    [-1, ''],
    [Number.NaN, ''],
    [undefined, ''],
  ])('%s ms → "%s"', (ms, text) => {
    expect(formatDuration(ms)).toBe(text);
  });
});

describe('relativeTime', () => {
  const now = Date.parse('2030-05-01T12:00:00Z');
  const ago = (ms: number) => new Date(now - ms).toISOString();
  const S = 1_000;
  const M = 60 * S;
  const H = 60 * M;
  const D = 24 * H;
  it.each([
    ['30 s', ago(30 * S), 'just now'],
    ['90 s', ago(90 * S), '1 minute ago'],
    ['5 min', ago(5 * M), '5 minutes ago'],
    ['1 h', ago(H), '1 hour ago'],
    ['2 h', ago(2 * H), '2 hours ago'],
    ['1 day', ago(D), 'yesterday'],
    ['3 days', ago(3 * D), '3 days ago'],
    ['10 days', ago(10 * D), '1 week ago'],
    ['20 days', ago(20 * D), '2 weeks ago'],
    ['40 days', ago(40 * D), 'Mar 22'],
    ['400 days', ago(400 * D), 'Mar 27, 2029'],
    ['unreadable', 'not a time', ''],
  ])('%s → "%s"', (_, time, text) => {
    expect(relativeTime(time, now)).toBe(text);
  });
});

const status = (content: string, fields: Partial<ChatMessage> = {}): ChatMessage => ({
  id: 's',
  role: 'assistant',
  content,
  timestamp: '2030-05-01T12:00:00Z',
  agentSlug: 'olvy',
  channel: 'status',
  ...fields,
});

describe('status lines', () => {
  it.each([
    ['a bot end without acknowledgement', status('Researcher finished'), false],
    ['a bot end acknowledged', status('Researcher finished', { botAck: true }), true],
    ['an end after a dash', status('Juno — finished'), false],
    ['a delegation', status('delegated to Juno'), false],
    ['a delegation in any case', status('Delegated to Juno'), false],
    ['ending with "delegated"', status('Scout delegated'), false],
    ['a failure', status('Juno — failed', { statusPhase: 'failed' }), true],
    ['"finished" inside the line', status('finished the draft for you'), true],
  ])('%s: shown %s', (_, message, shown) => {
    expect(statusLineShown(message)).toBe(shown);
  });

  it.each([
    ['Juno — failed', 'juno'],
    ['Juno-done', 'juno'],
    ['Olvy delegated to Scout', 'scout'],
    ['Researcher finished', 'researcher'],
    ['Task received from Juno', 'juno'],
    ['Asking Scout for prices', 'scout'],
    ['Scout spawned a helper', 'scout'],
    ['nothing to name here', null],
  ])('"%s" names %s', (text, name) => {
    expect(statusLineCompanion(text)).toBe(name);
  });

  it.each([
    ['Juno — failed', null],
    ['Scout spawned a helper', null],
    ['Delegating to Juno', 'juno'],
  ])('a step "%s" names %s (no dash or spawned forms)', (text, name) => {
    expect(stepCompanion(text)).toBe(name);
  });
});

const step = (id: string, fields: Partial<StatusAck>): StatusAck => ({
  id,
  agentSlug: 'olvy',
  text: id,
  phase: 'complete',
  timestamp: 0,
  ...fields,
});

describe('trailDuration', () => {
  it.each([
    ['two finished steps', [step('a', { durationMs: 1_200 }), step('b', { durationMs: 800 })], 2_000],
    ['a running step adds its live time', [step('a', { phase: 'executing', startedAt: 35_000 })], 65_000],
    [
      'a pending approval is not counted',
      [
        step('a', { durationMs: 500 }),
        step('p', { durationMs: 9_000, approval: { approvalId: 'x', askText: 'ok?', doneText: '', danger: false } }),
      ],
      500,
    ],
  ])('%s', (_, steps, ms) => {
    expect(trailDuration(steps, 100_000)).toBe(ms);
  });
});

describe('activityPhase', () => {
  const pending = step('p', {
    phase: 'executing',
    approval: { approvalId: 'x', askText: 'ok?', doneText: '', danger: false },
  });
  const running = step('r', { phase: 'executing', text: 'searching the web' });
  const base = { steps: [] as StatusAck[], streaming: false, thinking: false, voice: null };
  it.each([
    ['a pending approval first', { ...base, steps: [running, pending], streaming: true }, 'Waiting for your approval…'],
    ['speaking before steps', { ...base, steps: [running], voice: 'speaking' as const }, 'Speaking…'],
    ['a running step', { ...base, steps: [running], streaming: true }, 'Searching the web…'],
    [
      'a running step without text',
      { ...base, steps: [step('r', { phase: 'reviewing', text: ' ' })] },
      'Running tools…',
    ],
    ['streaming', { ...base, streaming: true, thinking: true }, 'Responding…'],
    ['thinking', { ...base, thinking: true }, 'Thinking…'],
    ['the voice turn thinking', { ...base, voice: 'thinking' as const }, 'Thinking…'],
    ['finished steps only', { ...base, steps: [step('c', {})] }, null],
  ])('%s', (_, inputs, text) => {
    expect(activityPhase(inputs)).toBe(text);
  });

  it.each([
    ['short stays', 'look up the weather', 'Look up the weather'],
    [
      'long is cut at a word',
      'compare the prices of every flat white in the harbour district',
      'Compare the prices of every flat white…',
    ],
    ['exactly forty stays', 'a'.repeat(40), `A${'a'.repeat(39)}`],
  ])('%s', (_, text, short) => {
    expect(shortStepText(text)).toBe(short);
    expect(shortStepText(text).length).toBeLessThanOrEqual(40);
  });
});

describe('sourceLabel', () => {
  const user = (fields: Partial<ChatMessage>): ChatMessage => ({
    ...status(''),
    role: 'user',
    channel: undefined,
    ...fields,
  });
  it.each([
    [{ configSource: 'widget_swap' }, 'Widget config'],
    [{ configSource: 'topology_config' }, 'Configuration'],
    [{ configSource: 'custom_thing' }, 'custom_thing'],
    [{ configSource: 'bot_config', configSourceLabel: 'Set up Scout' }, 'Set up Scout'],
    [{}, undefined],
  ])('%o → %s', (fields, label) => {
    expect(sourceLabel(user(fields))).toBe(label);
  });
});
