// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { AgentChannelConfig, Property } from '../../../lib/cloud/agent-config';
import { addToolActivity, initialVoice, matchingProperties, toolActivityOf, type ToolActivity } from './bench-rules';

const properties: Property[] = Array.from({ length: 20 }, (_, i) => ({
  property_id: `p${i}`,
  name: `Harbour Lofts ${i}`,
  address: `${100 + i} Harbour Street`,
  status: 'active',
}));

describe('the property search', () => {
  it('lists at most 15 matches, never a selected property', () => {
    const found = matchingProperties(properties, ['p0', 'p3'], 'harbour');
    expect(found).toHaveLength(15);
    expect(found.map((p) => p.property_id)).not.toContain('p0');
    expect(found.map((p) => p.property_id)).not.toContain('p3');
  });

  it.each([
    ['a name and address across the joining space', 'lofts 7 107', ['p7']],
    ['the address alone, ignoring case', '119 HARBOUR', ['p19']],
    ['nothing for an empty text', '', []],
    ['nothing that does not match', 'Elm', []],
  ])('matches %s', (_label, search, ids) => {
    expect(matchingProperties(properties, [], search).map((p) => p.property_id)).toEqual(ids);
  });
});

describe('the voice a test starts with', () => {
  const voices = [
    { id: 'a', name: 'Ava', adjectives: '' },
    { id: 'm', name: 'Maya', adjectives: '' },
  ];
  const withVoice = (id: string | null): AgentChannelConfig => ({
    phone: { name: 'Leasing Line', config: { phone_voice_id: id } },
    sms: null,
    all_properties: [],
    marketed_property_ids: [],
  });
  it.each([
    ['the saved voice when offered', withVoice('m'), 'm'],
    ['the first voice when the saved one is not offered', withVoice('gone'), 'a'],
    ['the first voice without a phone agent', null, 'a'],
  ])('is %s', (_label, config, id) => {
    expect(initialVoice(voices, config)).toBe(id);
  });
});

describe('the tool activity list', () => {
  it('keeps the newest 50 of 60 events, newest first', () => {
    let list: readonly ToolActivity[] = [];
    for (let i = 1; i <= 60; i += 1) {
      const entry = toolActivityOf(JSON.stringify({ tool: `tool-${i}`, status: 'success' }), `e${i}`, i);
      if (entry) list = addToolActivity(list, entry);
    }
    expect(list).toHaveLength(50);
    expect(list[0]?.tool).toBe('tool-60');
    expect(list.at(-1)?.tool).toBe('tool-11');
  });

  it('reads an event without channel as "unknown" and the preview as given', () => {
    expect(toolActivityOf('{"tool":"web_search","status":"error","result_preview":"timed out"}', 'x', 5)).toEqual({
      id: 'x',
      tool: 'web_search',
      status: 'error',
      preview: 'timed out',
      channel: 'unknown',
      at: 5,
    });
    expect(toolActivityOf('{"tool":"t","channel":"sms"}', 'y', 1)?.channel).toBe('sms');
  });

  it.each([
    ['not json', '{tool:'],
    ['a bare text', '"hello"'],
    ['null', 'null'],
  ])('adds nothing for data that is %s', (_label, data) => {
    expect(toolActivityOf(data, 'z', 1)).toBeNull();
  });
});
