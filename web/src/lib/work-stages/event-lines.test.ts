// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { useActivityLogStore } from '../../stores/work-stores';
import { eventLine, logEventLine, toolWords, truncate } from './event-lines';

const T = 1_700_000_000_000;
const line = (type: string, payload: Record<string, unknown>) => {
  const entry = eventLine(type, payload, T);
  return entry && [entry.id, entry.verb, entry.text, entry.stage];
};

describe('event lines', () => {
  it.each<[string, string, Record<string, unknown>, unknown]>([
    [
      'a failed help',
      'task_failed',
      { task_id: 't1', companion_name: 'Juno', error: 'timeout' },
      ['wfail-t1', 'Help failed', 'Juno: timeout', 2],
    ],
    ['a failed help without details', 'task_failed', {}, [`wfail-${T}`, 'Help failed', 'A worker: no reason given', 2]],
    ['a deleted entry', 'knowledge_changed', { action: 'deleted', entry_id: 'e1', title: 'Q3 plan' }, null],
    [
      'a created entry',
      'knowledge_changed',
      { action: 'created', entry_id: 'e1', title: 'Q3 plan' },
      [`ke-created-e1-${T}`, 'Knowledge added', 'Q3 plan', null],
    ],
    [
      'an updated entry',
      'knowledge_changed',
      { action: 'updated' },
      [`ke-updated-${T}-${T}`, 'Knowledge updated', 'an entry', null],
    ],
    [
      'a kept node',
      'graph_node_added',
      { id: 'n1', label: 'Ada', type: 'person' },
      ['kept-n1', 'Kept', 'Ada · person', null],
    ],
    [
      'a node with a type only',
      'graph_node_added',
      { node_id: 'n2', node_type: 'project' },
      ['kept-n2', 'Kept', 'a new project', null],
    ],
    [
      'a node with a title only',
      'graph_node_added',
      { title: 'Harbour survey' },
      [`kept-${T}`, 'Kept', 'Harbour survey', null],
    ],
    ['a node without label or type', 'graph_node_added', { id: 'n3' }, null],
    [
      'an app connected without a provider',
      'integration_connected',
      {},
      [`conn-app-${T}`, 'Connected', 'an app', null],
    ],
    [
      'an app disconnected',
      'integration_disconnected',
      { provider: 'gmail' },
      [`disc-gmail-${T}`, 'Disconnected', 'gmail', null],
    ],
    [
      'a failed routine',
      'recurring_task_failed',
      { task_id: 'r1', title: 'Digest' },
      [`rfail-r1-${T}`, 'Routine failed', 'Digest', null],
    ],
    ['an artifact', 'ke_artifact', { entry_id: 'e9' }, ['made-e9', 'Produced', 'an artifact', null]],
    [
      'an indexed collection',
      'collection_sync_complete',
      { collection_id: 'c1', tool_name: 'crm__Deals-sync' },
      [`sync-c1-${T}`, 'Indexed', 'crm deals sync collection', null],
    ],
    [
      'a calendar change',
      'calendar_changed',
      { display_detail: 'Standup moved to 10:00' },
      [`cal-${T}`, 'Calendar', 'Standup moved to 10:00', null],
    ],
    [
      'a step with a status',
      'task_progress',
      { bot_name: 'Scout', tool_name: 'web_search', status_text: 'searching…  the   harbour logs' },
      [`wstep-Scout-web search-${T}`, 'Searching', 'Scout · the harbour logs', 2],
    ],
    [
      'a step without a status',
      'task_progress',
      { bot_name: 'Scout', tool_name: 'read_file' },
      [`wstep-Scout-read file-${T}`, 'Read', 'Scout · file', 2],
    ],
    ['a step with neither', 'task_progress', { bot_name: 'Scout' }, [`wstep-Scout--${T}`, 'Working', 'Scout', 2]],
    ['a step without a bot', 'task_progress', { tool_name: 'read_file' }, null],
    ['an event that gives no line', 'message_delta', { delta: 'x' }, null],
  ])('%s', (_, type, payload, expected) => {
    expect(line(type, payload)).toEqual(expected);
  });

  it('pushes each line to the log, and nothing for an event without one', () => {
    logEventLine('calendar_changed', {}, T);
    logEventLine('knowledge_changed', { action: 'deleted' }, T + 1);
    logEventLine('integration_connected', { provider: 'slack' }, T + 2);
    expect(useActivityLogStore.getState().entries.map((e) => e.id)).toEqual([`cal-${T}`, `conn-slack-${T + 2}`]);
  });
});

describe('truncate', () => {
  it('cuts a long text to at most 96 characters without a broken word', () => {
    const text = Array.from({ length: 40 }, (_, i) => `harbour${i}`)
      .join(' ')
      .slice(0, 200);
    expect(text).toHaveLength(200);
    expect(text[95]).not.toBe(' ');
    const cut = truncate(text);
    expect(cut.length).toBeLessThanOrEqual(96);
    expect(cut.endsWith('…')).toBe(true);
    const kept = cut.slice(0, -1).split(' ');
    expect(kept.every((word) => text.split(' ').includes(word))).toBe(true);
    expect(text.startsWith(cut.slice(0, -1))).toBe(true);
  });

  it.each([
    ['runs of white space', '  a \n\t b  ', 'a b'],
    ['exactly 96 characters', 'a'.repeat(96), 'a'.repeat(96)],
    ['a word ending right at the cut', `${'a'.repeat(94)} bcd`, `${'a'.repeat(94)}…`],
    ['one word longer than the line', 'z'.repeat(120), `${'z'.repeat(95)}…`],
  ])('%s', (_, given, expected) => {
    expect(truncate(given)).toBe(expected);
  });

  it('shortens every text of a line', () => {
    const entry = eventLine('calendar_changed', { display_detail: 'meeting '.repeat(30) }, T);
    expect(entry?.text.length).toBeLessThanOrEqual(96);
  });

  it('makes tool words of a tool name', () => {
    expect(toolWords('__Web--Search_now_')).toBe('web search now');
  });
});
