// @vitest-environment node
// The Console's rules: automation families, states and the row limit; app
// tiles, their names and logos; the helper lines of the activity log.
import { describe, expect, it } from 'vitest';
import { taskList } from '../../../lib/cloud/recurring-tasks';
import { faviconUrl, toolkitLogoUrl } from '../../../lib/favicon';
import { waitingCaption } from '../../../lib/work-stages/worker-diff';
import type { ActivityEntry } from '../../../stores/work-stores';
import { helperLines, lineKind, waitingHelpers } from './activity-lines';
import { automationGroups, automationRows, automationState, BADGES, familyOf } from './automation-rows';
import { integrationTiles, MAX_TILES, toolkitName, toolkitOf } from './integration-tiles';

describe('automations', () => {
  it.each([
    ['Sales: weekly digest', 'schedule', 'Sales', 'weekly digest'],
    ['Ops — nightly sync', 'schedule', 'Ops', 'nightly sync'],
    ['Ops - backup', 'schedule', 'Ops', 'backup'],
    ['Ops – restore', 'schedule', 'Ops', 'restore'],
    [': x', 'schedule', 'Scheduled', ': x'],
    ['Sales:', 'schedule', 'Scheduled', 'Sales:'],
    ['Digest', 'webhook', 'Webhook', 'Digest'],
    ['Digest', 'schedule', 'Scheduled', 'Digest'],
  ] as const)('%s (%s) is %s / %s', (name, trigger, family, title) => {
    expect(familyOf(name, trigger)).toEqual({ family, title });
  });

  it('reads the schedule text and leaves switched-off tasks out', () => {
    const rows = automationRows(
      taskList({
        tasks: [
          { id: 'a', name: 'A', trigger_type: 'webhook', schedule_human_readable: 'Daily' },
          { id: 'b', name: 'B', schedule_human_readable: 'Weekly on Mon', description: '  Sums up  ' },
          { id: 'c', name: 'C', schedule_cron: '0 9 * * *' },
          { id: 'd', name: 'D' },
          { id: 'e', name: 'E', status: 'disabled' },
          { name: 'no id' },
        ],
      }),
    );
    expect(rows.map((r) => [r.id, r.when, r.description])).toEqual([
      ['a', 'Webhook', null],
      ['b', 'Weekly on Mon', 'Sums up'],
      ['c', '0 9 * * *', null],
      ['d', 'No schedule yet', null],
    ]);
  });

  it.each([
    [{ status: 'budget_paused' }, {}, 'Paused'],
    [{ status: 'paused' }, {}, 'Paused'],
    [{ status: 'error' }, {}, 'Needs you'],
    [{ status: 'active' }, { t: 1 }, 'Running'],
    [{ status: 'active', last_run_status: 'running' }, {}, 'Running'],
    [{ status: 'active' }, {}, null],
  ])('%o with running %o shows %s', (fields, running, badge) => {
    const [row] = automationRows([{ id: 't', name: 'T', ...fields }]);
    expect(BADGES[automationState(row!, running)]).toBe(badge);
  });

  it('shows four rows grouped by consecutive family, then the rest as a count', () => {
    const names = ['Sales: a', 'Sales: b', 'Ops: c', 'Sales: d', 'Ops: e', 'Ops: f'];
    const { groups, more } = automationGroups(automationRows(names.map((name, i) => ({ id: `${i}`, name }))));
    expect(groups.map((g) => [g.family, g.rows.map((r) => r.title)])).toEqual([
      ['Sales', ['a', 'b']],
      ['Ops', ['c']],
      ['Sales', ['d']],
    ]);
    expect(more).toBe(2);
  });
});

describe('integration tiles', () => {
  const record = (composio_toolkit: string, status: string, provider = '') => ({
    id: composio_toolkit,
    composio_toolkit,
    provider,
    status,
    connected_at: null,
  });

  it('keeps one tile per toolkit, a connected record winning', () => {
    expect(integrationTiles([record('gmail', 'disconnected'), record('gmail', 'connected')])).toEqual([
      { id: 'gmail', name: 'Gmail', connected: true },
    ]);
    expect(integrationTiles([record('', 'connected', 'composio:GitHub'), record('', 'connected')])).toEqual([
      { id: 'github', name: 'GitHub', connected: true },
    ]);
    expect(toolkitOf(record('composio:gmail', 'connected'))).toBe('gmail');
  });

  it.each([
    ['googlecalendar', 'Google Calendar'],
    ['my-tool_x', 'My Tool X'],
    ['Git-Hub', 'GitHub'],
  ])('names %s "%s"', (id, name) => expect(toolkitName(id)).toBe(name));

  it('shows at most fourteen tiles and encodes odd toolkit ids in logo addresses', () => {
    const tiles = integrationTiles(Array.from({ length: 16 }, (_, i) => record(`kit${i}`, 'connected')));
    expect(tiles.length - MAX_TILES).toBe(2);
    const logo = toolkitLogoUrl('a/b?c', null);
    expect(logo).toBe(faviconUrl('a/b?c.com', 256));
    expect(new URL(logo).searchParams.get('domain')).toBe('a/b?c.com');
    expect(logo).not.toContain('a/b?c');
  });
});

describe('activity', () => {
  const entry = (id: string, at: number, verb = 'sent'): ActivityEntry => ({ id, at, verb, text: id, stage: null });

  it('keeps the newest four helper lines, oldest first', () => {
    const entries = [
      entry('worker-out-1', 1),
      entry('routine-1', 2),
      entry('wstep-2', 3),
      entry('worker-back-3', 4),
      entry('wfail-4', 5),
      entry('other', 6),
      entry('wstep-5', 7),
    ];
    expect(helperLines(entries).map((e) => e.id)).toEqual(['wstep-2', 'worker-back-3', 'wfail-4', 'wstep-5']);
  });

  it.each([
    ['kept a note', 'memory'],
    ['Knowledge added', 'memory'],
    ['produced', 'made'],
    ['disconnected', 'app'],
    ['blocked', 'credits'],
    ['wrote', 'note'],
  ])('a line with the verb "%s" has the %s icon', (verb, kind) => expect(lineKind(verb)).toBe(kind));

  it('counts the helpers waiting over every companion', () => {
    expect(waitingCaption(waitingHelpers({ a: 1, b: 1 }))).toBe(
      '2 more helpers waiting · they start as others come back',
    );
  });
});
