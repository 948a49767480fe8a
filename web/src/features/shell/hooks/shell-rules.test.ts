// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  drawerChatDetached,
  activeNav,
  byoNotice,
  byoSettled,
  contextText,
  knowledgeTarget,
  navViews,
  readModules,
  shellFlags,
  skeletonText,
  slotKey,
  tenantMode,
  type DashboardRecord,
  type TenantMode,
} from './shell-rules';

const token = (payload: unknown) =>
  `h.${btoa(typeof payload === 'string' ? payload : JSON.stringify(payload)).replace(/=+$/, '')}.s`;

describe('tenantMode', () => {
  it.each([
    ['a business token', token({ tenant_type: 'business' }), 'business'],
    ['a personal token', token({ tenant_type: 'personal' }), 'personal'],
    ['another value', token({ tenant_type: 'Business' }), 'personal'],
    ['no claim', token({ sub: 'u1' }), 'personal'],
    ['a payload that is not JSON', token('not json'), 'personal'],
    ['a token without a payload', 'abc', 'personal'],
    ['no token', null, 'personal'],
  ])('%s gives %s', (_name, jwt, mode) => {
    expect(tenantMode(jwt)).toBe(mode);
  });
});

describe('shellFlags', () => {
  const row = (mode: TenantMode, view: string, onboardingComplete: unknown, chatDetached = false) =>
    shellFlags({ mode, view, onboardingComplete, chatDetached });

  it.each([
    // mode, view, onboarding, detached → world hidden, switcher hidden, layer shown, no dock inset, library
    ['personal', 'world', true, false, [false, false, true, true, false]],
    ['personal', 'world', false, false, [false, true, true, true, false]],
    ['personal', 'world', 'true', false, [false, true, true, true, false]],
    ['personal', 'settings', true, false, [false, false, true, true, false]],
    ['personal', 'knowledge', true, false, [false, true, false, false, true]],
    ['personal', 'knowledge:k1', true, false, [false, true, false, false, true]],
    ['personal', 'integrations', true, false, [true, true, false, false, false]],
    ['personal', 'integrations', true, true, [true, true, false, true, false]],
    ['personal', 'communications', true, false, [true, true, false, true, false]],
    ['business', 'world', true, false, [true, true, false, false, false]],
    ['business', 'settings', true, false, [true, true, false, false, false]],
    ['business', 'knowledge', true, false, [true, true, false, false, true]],
  ] as const)('%s %s onboarding=%s detached=%s', (mode, view, onboarding, detached, expected) => {
    const flags = row(mode, view, onboarding, detached);
    expect([
      flags.worldHidden,
      flags.switcherHidden,
      flags.worldLayerShown,
      flags.noDockInset,
      flags.libraryOpen,
    ]).toEqual(expected);
  });

  it.each([
    ['world', 'personal', 'world'],
    ['settings', 'personal', 'world'],
    ['settings', 'business', 'settings'],
    ['knowledge:k1', 'personal', 'knowledge'],
    ['dash:d1', 'personal', 'dash:d1'],
  ] as const)('the active nav of %s in %s mode is %s', (view, mode, nav) => {
    expect(activeNav(view, row(mode, view, true))).toBe(nav);
  });
});

describe('navViews', () => {
  const dashboards: DashboardRecord[] = [
    { id: 'd1', name: 'Sales', view_type: 'cards' },
    { id: 'c1', name: 'Board', view_type: 'canvas' },
  ];
  const ids = (mode: TenantMode, navScopes: unknown = undefined, modules: unknown[] = []) =>
    navViews({ mode, modules: readModules(modules), navScopes, dashboards }).map((v) => v.id);

  it('never offers the configure, skills or documents views in personal mode', () => {
    const list = ids('personal');
    for (const hidden of ['dashboard', 'skills', 'knowledge']) expect(list).not.toContain(hidden);
    expect(list).toEqual([
      'world',
      'integrations',
      'automations',
      'portals',
      'settings',
      'marketplace',
      'dash:d1',
      'dash:c1',
    ]);
  });

  it('keeps configure in business mode and adds the manifest items after the list', () => {
    const modules = [{ nav_items: [{ nav_id: 'pm-leases', label: 'Leases', icon: 'FileText' }] }, { nav_items: 'x' }];
    const list = navViews({ mode: 'business', modules: readModules(modules), navScopes: undefined, dashboards: [] });
    expect(list.map((v) => v.label)).toEqual([
      'Dashboard',
      'Comms',
      'Calendar',
      'Contacts',
      'Integrations',
      'Team',
      'Configure',
      'Settings',
      'Leases',
    ]);
    expect(list.at(-1)).toMatchObject({ id: 'pm-leases', tooltip: 'Leases', icon: 'FileText' });
  });

  it.each([
    ['["world"]', ['world'], ['world', 'dash:d1', 'dash:c1']],
    ['an empty array', [], ['dash:d1', 'dash:c1']],
    [
      'a non-array',
      'world',
      ['world', 'integrations', 'automations', 'portals', 'settings', 'marketplace', 'dash:d1', 'dash:c1'],
    ],
  ])('nav_scopes %s filters the views but never the dashboards', (_name, scopes, expected) => {
    expect(ids('personal', scopes)).toEqual(expected);
  });

  it('shows manifest items only in business mode', () => {
    const modules = [{ nav_items: [{ nav_id: 'pm-leases', label: 'Leases' }] }];
    expect(ids('personal', undefined, modules)).not.toContain('pm-leases');
  });
});

describe('contextText', () => {
  const dashboards: DashboardRecord[] = [
    { id: 'c1', name: 'Board', view_type: 'canvas' },
    { id: 'd1', name: 'Sales', view_type: 'cards' },
  ];
  it.each([
    ['dash:c1', 'Canvas: "Board" (id=c1)'],
    ['dash:d1', 'Dashboard: "Sales" (id=d1)'],
    ['dash:x9', 'Dashboard (id=x9)'],
    ['knowledge:k1', 'Document (id=k1)'],
    ['knowledge', 'Documents — browsing documents and folders'],
    ['integrations', 'Integrations — connected apps and services'],
    ['world', 'World view — home screen with companion orbs'],
    ['foo', 'foo'],
    ['toString', 'toString'],
  ])('%s → %s', (view, text) => {
    expect(contextText(view, dashboards)).toBe(text);
  });
});

describe('skeletonText and slotKey', () => {
  it.each([
    [
      'integrations',
      'personal',
      { heading: 'Integrations', line: 'Connect your platforms — Olvy will handle the rest.' },
    ],
    [
      'integrations',
      'business',
      { heading: 'Integrations', line: 'Connect your platforms — Olvy will handle the rest.' },
    ],
    ['portals', 'business', { heading: 'Team', line: 'Manage team members, roles, and permissions.' }],
    [
      'automations',
      'personal',
      { heading: 'Automations', line: 'Schedule recurring tasks and webhook-triggered workflows for your companions.' },
    ],
    ['tools', 'personal', null],
  ] as const)('%s in %s mode', (view, mode, expected) => {
    expect(skeletonText(view, mode)).toEqual(expected);
  });

  it('gives both library forms one slot', () => {
    expect(slotKey('knowledge:k1')).toBe(slotKey('knowledge'));
    expect(slotKey('dash:d1')).not.toBe(slotKey('dash:d2'));
  });
});

describe('knowledgeTarget', () => {
  const dashboards: DashboardRecord[] = [
    { id: 'd1', name: 'Sales', knowledge_entry_id: null },
    { id: 'c7', name: 'Plan', view_type: 'canvas', knowledge_entry_id: 'k2' },
  ];
  it.each([
    ['an entry backing a canvas opens the canvas', 'k2', { view: 'dash:c7', activeDashboard: 'c7' }],
    ['any other entry opens the document', 'k1', { view: 'knowledge:k1', activeDashboard: null }],
  ])('%s', (_name, entry, expected) => {
    expect(knowledgeTarget(entry, dashboards)).toEqual(expected);
  });
});

describe('byoNotice', () => {
  const plain = 'API key needed';
  const voice = 'API key needed for voice';
  it.each([
    ['byo without a key', { billing_mode: 'byo', byo_key_set: false }, null, plain],
    ['byo with a key but setup pending', { billing_mode: 'byo', byo_key_set: true }, 'all_api', plain],
    ['byo on Claude Code', { billing_mode: 'byo', byo_key_set: false, inference_mode: 'claude_code' }, null, voice],
    ['the pending flag standing in for the mode', { billing_mode: 'byo', byo_key_set: false }, 'claude_code', voice],
    [
      'the user mode ahead of the flag',
      { billing_mode: 'byo', byo_key_set: false, inference_mode: 'all_api' },
      'claude_code',
      plain,
    ],
    ['byo with a key', { billing_mode: 'byo', byo_key_set: true }, null, null],
    ['a subscription', { billing_mode: 'subscription', byo_key_set: false }, 'claude_code', null],
  ])('%s', (_name, user, pending, title) => {
    expect(byoNotice(user, pending)?.title ?? null).toBe(title);
  });

  it('says what each mode needs', () => {
    expect(byoNotice({ billing_mode: 'byo', byo_key_set: false, inference_mode: 'claude_code' }, null)?.body).toBe(
      'Chat runs on your Claude Code, but voice and background work need your Anthropic key — add it in Settings.',
    );
    expect(byoNotice({ billing_mode: 'byo', byo_key_set: false }, null)?.body).toBe(
      "Your companions can't respond until your Anthropic API key is in — add it in Settings.",
    );
  });

  it.each([
    [null, false],
    [{ billing_mode: 'byo', byo_key_set: false }, false],
    [{ billing_mode: 'byo', byo_key_set: true }, true],
    [{ billing_mode: 'subscription' }, true],
  ])('settled for %j: %s', (user, settled) => {
    expect(byoSettled(user)).toBe(settled);
  });
});

describe('drawerChatDetached', () => {
  const olvy = { id: 'h-olvy', label: 'Olvy' };
  const juno = { id: 'h-juno', label: 'Juno' };
  it.each([
    // popped-out panels, focused companion, drawer steps aside
    [[], juno, false],
    [['chat:h-juno'], juno, true],
    [['chat:juno'], juno, true],
    [['chat:olvy'], juno, true],
    [['chat:h-olvy'], juno, true],
    [['chat:olvy'], olvy, true],
    [['chat:h-pax'], juno, false],
    [['dashboard:h-juno'], juno, false],
  ] as const)('%j with %o focused: %s', (keys, focused, expected) => {
    expect(drawerChatDetached(keys, focused, olvy)).toBe(expected);
  });

  it('takes the main assistant by its name before the team has loaded', () => {
    expect(drawerChatDetached(['chat:olvy'], undefined, undefined)).toBe(true);
    expect(drawerChatDetached([], undefined, undefined)).toBe(false);
  });
});
