// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { toolsFocusPath, type ToolEditor } from './focus-path';

describe('the tools focus path', () => {
  it.each<[ToolEditor, { name?: string } | null, string]>([
    ['none', null, 'Tools — browsing tools & automations'],
    ['script', null, 'Tools — editing a custom script'],
    ['script', { name: 'Rent' }, 'Tools — editing a custom script'],
    ['webhook', null, 'Tools — creating a webhook tool'],
    ['webhook', { name: 'Inbox' }, 'Tools — creating a webhook tool'],
    ['http', null, 'Tools — creating an HTTP request tool'],
    ['none', { name: 'Rent' }, 'Tools — editing tool: Rent'],
    ['none', { name: '' }, 'Tools — editing tool: unnamed'],
  ])('editor %s with %o reads "%s"', (editor, item, text) => {
    expect(toolsFocusPath(editor, item)).toBe(text);
  });
});
