// The user's own tools: a script's status, and the audit log made at request time.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

const NOW = Date.parse('2026-03-10T12:00:00Z');
const MINUTE = 60_000;

describe('tools', () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin({ now: () => NOW });
    await t.signIn();
  });
  afterEach(async () => {
    await t.close();
  });

  it('stores a new script as active, and pause and activate set its status', async () => {
    const made = (await t.api.customFunctions.create({
      name: 'Hello',
      function_type: 'code',
      code_source: 'x',
      language: 'javascript',
    })) as { id: string; status: string; code_language: string };
    expect(made).toMatchObject({ status: 'active', code_language: 'javascript' });
    await t.api.customFunctions.pause(made.id);
    expect(await t.api.customFunctions.get(made.id)).toMatchObject({ status: 'paused' });
    await t.api.customFunctions.activate(made.id);
    expect(await t.api.customFunctions.list()).toEqual([expect.objectContaining({ id: made.id, status: 'active' })]);
    await expect(t.api.customFunctions.pause('nope')).rejects.toThrow();
    await expect(t.api.customFunctions.create({ description: 'no name' })).rejects.toThrow();
  });

  it('keeps a status sent with the script', async () => {
    expect(await t.api.customFunctions.create({ name: 'Draft', status: 'draft' })).toMatchObject({ status: 'draft' });
  });

  it('lists the personal workspace runs by age, honouring limit and offset', async () => {
    const { entries } = (await t.api.toolsApi.auditLog(200, 0)) as { entries: Record<string, unknown>[] };
    expect(
      entries.map((e) => [e.tool_name, e.helper_name, (NOW - Date.parse(String(e.executed_at))) / MINUTE]),
    ).toEqual([
      ['send_sms_message', 'Juno', 5],
      ['lookup_rent', 'Pax', 120],
      ['web_search', undefined, 30 * 60],
      ['create_draft', 'Juno', 3 * 24 * 60],
      ['post_message', 'Olvy', 8 * 24 * 60],
      ['run_module', 'Pax', 20 * 24 * 60],
    ]);
    expect(entries[0]).toMatchObject({ success: true, tool_source: 'integration', duration_ms: 412 });
    expect(entries[1]).toMatchObject({ success: false, tool_source: 'custom_function' });
    expect('duration_ms' in (entries[1] ?? {})).toBe(false);
    const page = (await t.api.toolsApi.auditLog(2, 3)) as { entries: { tool_name: string }[] };
    expect(page.entries.map((e) => e.tool_name)).toEqual(['create_draft', 'post_message']);
  });
});
