// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { LOCAL_FOLDERS_CHANGED_EVENT } from '../../page/window-events';
import { createApi, listOperations, type CloudTransport, type Method } from './core';
import { catalogue, directCatalogue } from './index';

interface Sent {
  kind: 'json' | 'upload' | 'progress';
  path: string;
  method?: Method;
  body?: string;
  noAuth?: boolean;
  form?: FormData;
}

function recordingApi(
  options: { token?: string | null; refresh?: string | null; answer?: unknown; fail?: boolean } = {},
) {
  const sent: Sent[] = [];
  const raised: string[] = [];
  const reply = async () => {
    if (options.fail) throw new Error('refused');
    return options.answer;
  };
  const transport: CloudTransport = {
    apiBase: 'https://cloud.test/api',
    request: (path, init) => {
      sent.push({ kind: 'json', path, ...init });
      return reply();
    },
    upload: (path, form) => {
      sent.push({ kind: 'upload', path, form });
      return reply();
    },
    uploadWithProgress: (path, form, onProgress) => {
      sent.push({ kind: 'progress', path, form });
      onProgress(0.5);
      return reply();
    },
    sessionToken: () => (options.token === undefined ? 'header.payload.sig' : options.token),
    refreshToken: async () => options.refresh ?? null,
    raise: (name) => raised.push(name),
  };
  return { api: createApi(catalogue, transport), direct: createApi(directCatalogue, transport), sent, raised };
}

type Api = ReturnType<typeof recordingApi>['api'];

describe('catalogue requests', () => {
  // prettier-ignore
  const rows: Array<[label: string, call: (api: Api) => Promise<unknown>, method: Method, path: string, body?: unknown]> = [
    ['list without a record appends no "?"', (a) => a.conversations.list(), 'GET', '/conversations'],
    ['a record whose only field is undefined appends nothing', (a) => a.conversations.list({ limit: undefined }), 'GET', '/conversations'],
    ['query fields keep the record order and are encoded', (a) => a.conversations.listMessages('c1', { limit: 200, cross_channel: true, q: 'a b&c' }), 'GET', '/conversations/c1/messages?limit=200&cross_channel=true&q=a%20b%26c'],
    ['a list value of files.list is joined with ","', (a) => a.files.list({ tags: ['a', 'b'], limit: 500 }), 'GET', '/files?tags=a,b&limit=500'],
    ['list elements are encoded one by one', (a) => a.files.list({ tags: ['x,y', 'z'] }), 'GET', '/files?tags=x%2Cy,z'],
    ['memory.add defaults to a fact told explicitly, without a body', (a) => a.memory.add('h1', 'Ada', 'likes tea'), 'POST', '/memory?helper_id=h1&helper_name=Ada&memory_type=fact&content=likes%20tea&source=explicit_told'],
    ['memory.add keeps a given memory type', (a) => a.memory.add('h1', 'Ada', 'x', 'preference'), 'POST', '/memory?helper_id=h1&helper_name=Ada&memory_type=preference&content=x&source=explicit_told'],
    ['telegramBots.add without a chat id sends helper and token only', (a) => a.telegramBots.add({ helper_id: 'h1', bot_token: '12:ab' }), 'POST', '/integrations/telegram/bots?helper_id=h1&bot_token=12%3Aab'],
    ['telegramBots.add with a chat id sends it last', (a) => a.telegramBots.add({ helper_id: 'h1', bot_token: 't', chat_id: '-100' }), 'POST', '/integrations/telegram/bots?helper_id=h1&bot_token=t&chat_id=-100'],
    ['telegramBots.update always appends the query', (a) => a.telegramBots.update('b1', {}), 'PATCH', '/integrations/telegram/bots/b1?'],
    ['telegramBots.rotateToken encodes the new token', (a) => a.telegramBots.rotateToken('b1', 'a/b+c'), 'POST', '/integrations/telegram/bots/b1/rotate-token?new_token=a%2Fb%2Bc'],
    ['recurringTasks.listRuns asks for 20 runs by default', (a) => a.recurringTasks.listRuns('t1'), 'GET', '/recurring-tasks/t1/runs?limit=20'],
    ['recurringTasks.listRuns keeps a given limit', (a) => a.recurringTasks.listRuns('t1', 5), 'GET', '/recurring-tasks/t1/runs?limit=5'],
    ['recurringTasks.list without a status has no query', (a) => a.recurringTasks.list(), 'GET', '/recurring-tasks'],
    ['tasks.list encodes the status', (a) => a.tasks.list('in progress'), 'GET', '/tasks?status=in%20progress'],
    ['tasks.recent asks for the newest tasks', (a) => a.tasks.recent(50), 'GET', '/tasks?limit=50'],
    ['toolsApi.auditLog asks for limit 100 and offset 0 by default', (a) => a.toolsApi.auditLog(), 'GET', '/tools/audit-log?limit=100&offset=0'],
    ['toolsApi.auditLog adds a given source', (a) => a.toolsApi.auditLog(200, 0, 'custom'), 'GET', '/tools/audit-log?limit=200&offset=0&source=custom'],
    ['knowledge.moveToFolder sends the bare list of entry ids as the body', (a) => a.knowledge.moveToFolder('f1', ['e1', 'e2']), 'POST', '/knowledge/folders/f1/move-entries', ['e1', 'e2']],
    ['portals.close without a record sends an empty record', (a) => a.portals.close('p1'), 'POST', '/portals/p1/close', {}],
    ['portals.updateScope sends the scope as the whole body', (a) => a.portals.updateScope('p1', { scope: { knowledge: true } }), 'PATCH', '/portals/p1/scope', { knowledge: true }],
    ['billing.getCosts with today ignores since', (a) => a.billing.getCosts(1, { today: true, since: '2025-01-01' }), 'GET', '/billing/costs?limit=1&today=1'],
    ['billing.getCosts drops a zero limit and keeps since', (a) => a.billing.getCosts(0, { since: '2025-01-01T00:00:00Z' }), 'GET', '/billing/costs?since=2025-01-01T00%3A00%3A00Z'],
    ['billing.getCosts with nothing has no query', (a) => a.billing.getCosts(), 'GET', '/billing/costs'],
    ['billing.getPortal adds the flow only when given', (a) => a.billing.getPortal('payment_method_update'), 'GET', '/billing/portal?flow=payment_method_update'],
    ['search.query leaves out an empty type list', (a) => a.search.query('tea & cake', [], 5), 'GET', '/search?q=tea%20%26%20cake&limit=5'],
    ['search.query joins the types', (a) => a.search.query('x', ['knowledge', 'file']), 'GET', '/search?q=x&types=knowledge,file'],
    ['memoryGraph.snapshot without arguments has no "?"', (a) => a.memoryGraph.snapshot(), 'GET', '/memory-graph'],
    ['memoryGraph.snapshot joins the bounding box', (a) => a.memoryGraph.snapshot({ level: 1, bbox: [0, 1, 2, 3], limit: 5000 }), 'GET', '/memory-graph?level=1&bbox=0,1,2,3&limit=5000'],
    ['compactionBootstrap without a conversation has no query', (a) => a.byoSub.compactionBootstrap('h1'), 'GET', '/byo-sub/compaction-bootstrap/h1'],
    ['compactionBootstrap encodes the conversation id', (a) => a.byoSub.compactionBootstrap('h1', 'c/1'), 'GET', '/byo-sub/compaction-bootstrap/h1?conversation_id=c%2F1'],
    ['updateCustomInstructions sends only the defined fields, in the query', (a) => a.helpers.updateCustomInstructions('h1', { style_overrides: 'brief' }), 'PATCH', '/helpers/h1/prompt/customized?style_overrides=brief'],
    ['user.getConfigExport asks for history only when told', (a) => a.user.getConfigExport(true), 'GET', '/user/config-export?include_history=true'],
    ['user.getConfigExport without history has no query', (a) => a.user.getConfigExport(), 'GET', '/user/config-export'],
    ['files.resolve always appends its query', (a) => a.files.resolve({ path: '/a b' }), 'GET', '/files/resolve?path=%2Fa%20b'],
    ['skillPacks.importFromGithub encodes the address', (a) => a.skillPacks.importFromGithub('https://example.test/a?b=c'), 'POST', '/skill-packs/import?url=https%3A%2F%2Fexample.test%2Fa%3Fb%3Dc'],
    ['skillPacks.assign fills two path parameters', (a) => a.skillPacks.assign('p1', 'h1'), 'POST', '/skill-packs/p1/assign/h1'],
    ['voices.list without a filter has no query', (a) => a.voices.list(), 'GET', '/voices'],
    ['voices.list sends gender and limit', (a) => a.voices.list({ gender: 'female', limit: 2 }), 'GET', '/voices?gender=female&limit=2'],
    ['goals.create sends the title', (a) => a.goals.create('Learn Spanish'), 'POST', '/goals', { title: 'Learn Spanish' }],
    ['customFunctions.run without arguments sends an empty record', (a) => a.customFunctions.run('f1'), 'POST', '/functions/f1/run', {}],
    ['helpers.list asks for the live members', (a) => a.helpers.list(), 'GET', '/helpers'],
    ['helpers.list asks for the archived members', (a) => a.helpers.list(true), 'GET', '/helpers?archived=true'],
    ['helpers.reassignBot names the new parent', (a) => a.helpers.reassignBot('b1', 'h2'), 'PATCH', '/helpers/b1/reassign', { parent_companion_id: 'h2' }],
    ['conversations.create without a record sends no body', (a) => a.conversations.create(), 'POST', '/conversations'],
    ['conversations.saveToolTrail wraps the list', (a) => a.conversations.saveToolTrail('m1', [{ tool: 'x' }]), 'POST', '/conversations/messages/m1/tool-trail', { trail: [{ tool: 'x' }] }],
    ['localMachine.setAccess sends the switch', (a) => a.localMachine.setAccess(false), 'POST', '/local-actions/access', { enabled: false }],
    ['the health check needs no sign-in', (a) => a.system.health(), 'GET', '/health'],
  ];

  it.each(rows)('%s', async (label, call, method, path, body) => {
    const { api, sent } = recordingApi();
    await call(api);
    expect(sent, label).toHaveLength(1);
    expect(sent[0]?.method, label).toBe(method);
    expect(sent[0]?.path, label).toBe(path);
    expect(sent[0]?.body === undefined ? undefined : JSON.parse(sent[0].body), label).toEqual(body);
  });

  it('byoSub.turnContext sends the text and the device time zone, both encoded', async () => {
    const { api, sent } = recordingApi();
    await api.byoSub.turnContext('h1', 'what now?');
    const zone = encodeURIComponent(Intl.DateTimeFormat().resolvedOptions().timeZone);
    expect(sent[0]?.path).toBe(`/byo-sub/turn-context/h1?q=what%20now%3F&tz=${zone}`);
  });

  it('marks exactly the operations without sign-in as needing no token', async () => {
    const { api, sent } = recordingApi();
    await api.auth.login({ email: 'a@b.test', password: 'pw' });
    await api.pricing.getTiers();
    await api.user.getProfile();
    await api.auth.changePassword({});
    expect(sent.map((s) => s.noAuth)).toEqual([true, true, false, false]);
  });

  it('auth.logout sends the stored refresh token and no bearer, and no body when none is stored', async () => {
    const stored = recordingApi({ refresh: 'r-1' });
    await stored.api.auth.logout();
    expect(JSON.parse(stored.sent[0]?.body ?? 'null')).toEqual({ refresh_token: 'r-1' });
    expect(stored.sent[0]?.noAuth).toBe(true);

    const none = recordingApi({ refresh: null });
    await none.api.auth.logout();
    expect(none.sent[0]?.body).toBeUndefined();
  });
});

describe('direct catalogue requests', () => {
  type Direct = ReturnType<typeof recordingApi>['direct'];
  const range = { timeMin: '2025-01-01T00:00:00.000Z', timeMax: '2025-02-01T00:00:00.000Z' };
  // prettier-ignore
  const rows: Array<[label: string, call: (direct: Direct) => Promise<unknown>, method: Method, path: string]> = [
    ['events without calendar ids send the window only', (d) => d.calendar.listEvents(range), 'GET', '/calendar/events?time_min=2025-01-01T00%3A00%3A00.000Z&time_max=2025-02-01T00%3A00%3A00.000Z'],
    ['joined calendar ids are encoded whole, commas too', (d) => d.calendar.listEvents({ ...range, calendarIds: ['a@x.test', 'h#1'] }), 'GET', '/calendar/events?time_min=2025-01-01T00%3A00%3A00.000Z&time_max=2025-02-01T00%3A00%3A00.000Z&calendar_ids=a%40x.test%2Ch%231'],
    ['a delete names its calendar, encoded', (d) => d.calendar.deleteEvent('ev 1', 'en.usa#holiday@group.v.calendar.google.com'), 'DELETE', '/calendar/events/ev%201?calendar_id=en.usa%23holiday%40group.v.calendar.google.com'],
    ['an answer to a showing request goes to its event', (d) => d.calendar.approveEvent('ev#2'), 'POST', '/calendar/events/ev%232/approve'],
    ['contacts leave out an empty search and the type "all"', (d) => d.propertyManagement.contacts({ search: '', type: 'all', limit: 8 }), 'GET', '/modules/property_management/contacts?limit=8'],
    ['contacts send search, type and limit in that order', (d) => d.propertyManagement.contacts({ limit: 5, type: 'tenant', search: 'o&k' }), 'GET', '/modules/property_management/contacts?search=o%26k&type=tenant&limit=5'],
    ['a property id goes into the path encoded', (d) => d.propertyManagement.property('a/b'), 'GET', '/modules/property_management/properties/a%2Fb'],
    ['a contact detail names its type in the path and encodes the id', (d) => d.propertyManagement.tenant('t#1'), 'GET', '/modules/property_management/contacts/tenant/t%231'],
    ['the property list asks for up to 200', (d) => d.propertyManagement.properties(), 'GET', '/modules/property_management/properties?limit=200'],
    ['the lease list asks for up to 500', (d) => d.propertyManagement.leases(), 'GET', '/modules/property_management/leases?limit=500'],
    ['a work order id goes into the path encoded', (d) => d.propertyManagement.workOrder('a/b'), 'GET', '/modules/property_management/work-orders/a%2Fb'],
    ['financials of a month name it', (d) => d.propertyManagement.financials('2025-02'), 'GET', '/modules/property_management/financials?month=2025-02'],
    ['financials without a month send no query', (d) => d.propertyManagement.financials(), 'GET', '/modules/property_management/financials'],
    ['a voice preview encodes the voice and the name, and leaves out a missing text', (d) => d.voicePreview.play({ voice_id: 'v/1', agent_name: 'Juno Two' }), 'POST', '/voices/preview?voice_id=v%2F1&agent_name=Juno%20Two'],
    ['records send the limit, then sort and direction, then the filter', (d) => d.dataCollections.listRecords('c 1', { limit: 5, filter: { field: 'status', value: 'a&b' }, sort: { field: 'due', dir: 'desc' } }), 'GET', '/data-collections/c%201/records?limit=5&sort=due&sort_dir=desc&filter_field=status&filter_value=a%26b'],
    ['a record write goes to its encoded id', (d) => d.dataRecords.update('a/b', { status: 'Done' }), 'PATCH', '/data-records/a%2Fb'],
    ['a record is deleted under its encoded id', (d) => d.dataRecords.delete('r 1'), 'DELETE', '/data-records/r%201'],
    ['a figure set is named in its own segment', (d) => d.dataCatalog.getSystem('../../billing'), 'GET', '/data-catalog/system/..%2F..%2Fbilling'],
    ['a recording is asked under the call id, encoded', (d) => d.communications.recording('call/7 b'), 'GET', '/communications/calls/call%2F7%20b/recording'],
    ['the call log sends its limit only when given', (d) => d.communications.calls(), 'GET', '/communications/calls'],
    ['the messages of a thread are read under its encoded id', (d) => d.communications.smsMessages('t/1'), 'GET', '/communications/sms/threads/t%2F1/messages'],
    ['the AI switch names its thread, encoded', (d) => d.communications.smsSetAi('t 2', false), 'PATCH', '/communications/sms/threads/t%202/ai'],
    ['the test conversation is forgotten with a delete', (d) => d.communications.clearSmsTest(), 'DELETE', '/communications/sms/test'],
    ['a voice preview sends a given text last', (d) => d.voicePreview.play({ voice_id: 'v', agent_name: 'J', text: 'Hi!' }), 'POST', '/voices/preview?voice_id=v&agent_name=J&text=Hi!'],
  ];

  it.each(rows)('%s', async (label, call, method, path) => {
    const { direct, sent } = recordingApi();
    await call(direct);
    expect(sent[0]?.method, label).toBe(method);
    expect(sent[0]?.path, label).toBe(path);
  });

  it('hands an abort signal to the transport', async () => {
    const { direct, sent } = recordingApi();
    const controller = new AbortController();
    await direct.voicePreview.play({ voice_id: 'v', agent_name: 'J' }, controller.signal);
    expect((sent[0] as { signal?: AbortSignal }).signal).toBe(controller.signal);
  });
});

describe('path parameters', () => {
  it.each([
    ['a token holding "../" stays inside its segment', '../admin', '/auth/verify/..%2Fadmin'],
    ['query and fragment marks are encoded', 'a?b#c', '/auth/verify/a%3Fb%23c'],
    ['spaces and percent signs are encoded', '50% off', '/auth/verify/50%25%20off'],
  ])('%s', async (_label, token, path) => {
    const { api, sent } = recordingApi();
    await api.auth.verify(token);
    expect(sent[0]?.path).toBe(path);
  });

  it.each([
    ['an empty id', ''],
    ['a single-dot segment', '.'],
    ['a double-dot segment', '..'],
  ])('refuses %s without sending anything', async (_label, id) => {
    const { api, sent } = recordingApi();
    await expect(api.helpers.permanentDelete(id)).rejects.toThrow(TypeError);
    expect(sent).toHaveLength(0);
  });

  it('refuses a missing id instead of sending "undefined"', async () => {
    const { api, sent } = recordingApi();
    const loose = api.conversations.get as unknown as () => Promise<unknown>;
    await expect(loose()).rejects.toThrow(/conversationId/);
    expect(sent).toHaveLength(0);
  });
});

describe('stream addresses', () => {
  it('carry the session token in the query, encoded', () => {
    const { api } = recordingApi({ token: 'a.b.c' });
    expect(api.conversations.tenantStreamUrl()).toBe('https://cloud.test/api/stream?token=a.b.c');
    expect(api.conversations.streamUrl('c 1')).toBe('https://cloud.test/api/conversations/c%201/stream?token=a.b.c');
    expect(api.devTerminal.streamUrl('s1')).toBe('https://cloud.test/api/dev/terminal/sessions/s1/stream?token=a.b.c');
  });

  it('are bare without a stored session token', () => {
    const { api } = recordingApi({ token: null });
    expect(api.conversations.streamUrl('c1')).toBe('https://cloud.test/api/conversations/c1/stream');
  });
});

describe('uploads', () => {
  it('files.upload sends the file, the region and the joined tags, without progress', async () => {
    const { api, sent } = recordingApi();
    await api.files.upload(new Blob(['hi']), 'r1', ['a', 'b']);
    expect(sent[0]?.kind).toBe('upload');
    expect(sent[0]?.path).toBe('/files/upload');
    const form = sent[0]?.form;
    expect(form?.get('file')).toBeInstanceOf(Blob);
    expect(form?.get('region_id')).toBe('r1');
    expect(form?.get('tags')).toBe('a,b');
  });

  it('files.upload reports progress when given a callback, and leaves out absent fields', async () => {
    const { api, sent } = recordingApi();
    const fractions: number[] = [];
    await api.files.upload(new Blob(['hi']), undefined, undefined, (f) => fractions.push(f));
    expect(sent[0]?.kind).toBe('progress');
    expect([...(sent[0]?.form?.keys() ?? [])]).toEqual(['file']);
    expect(fractions).toEqual([0.5]);
  });

  it('uploads.image sends the image field', async () => {
    const { api, sent } = recordingApi();
    await api.uploads.image(new Blob(['png']));
    expect(sent[0]?.path).toBe('/uploads/image');
    expect(sent[0]?.form?.has('image')).toBe(true);
  });
});

describe('answers', () => {
  it('files.getContentUrl takes the download address and expiry', async () => {
    const { api } = recordingApi({ answer: { download_url: 'https://x.test/f', expires_at: '2030-01-01' } });
    await expect(api.files.getContentUrl('f1')).resolves.toEqual({ url: 'https://x.test/f', expires_at: '2030-01-01' });
  });

  it('files.getContentUrl passes on a text file’s content and name', async () => {
    const { api } = recordingApi({ answer: { download_url: 'u', expires_at: 'e', content: '# Hi', name: 'a.md' } });
    await expect(api.files.getContentUrl('f1')).resolves.toEqual({
      url: 'u',
      expires_at: 'e',
      content: '# Hi',
      name: 'a.md',
    });
  });

  it('local folder changes raise the window event only after the cloud accepted them', async () => {
    const ok = recordingApi({ answer: { id: 'f1' } });
    await expect(ok.api.localIndex.registerFolder({ path: '/x' })).resolves.toEqual({ id: 'f1' });
    await expect(ok.api.localIndex.unregisterFolder('f1')).resolves.toBeUndefined();
    expect(ok.raised).toEqual([LOCAL_FOLDERS_CHANGED_EVENT, LOCAL_FOLDERS_CHANGED_EVENT]);

    const refused = recordingApi({ fail: true });
    await expect(refused.api.localIndex.registerFolder({ path: '/x' })).rejects.toThrow('refused');
    expect(refused.raised).toEqual([]);
  });
});

describe('the catalogue as a route table', () => {
  const entries = [...listOperations(catalogue), ...listOperations(directCatalogue)];

  it('gives every method and path to one operation only, or tells those sharing one apart by query fields', () => {
    // Per method and path: the operation without query fields, and which operation claims each field.
    const seen = new Map<string, { plain?: string; fields: Map<string, string> }>();
    for (const { name, route } of entries) {
      const key = `${route.method} ${route.template}`;
      const shared = seen.get(key) ?? { fields: new Map<string, string>() };
      if (!route.queryKeys) {
        expect(shared.plain, `${name} repeats ${key}`).toBeUndefined();
        shared.plain = name;
      }
      for (const field of route.queryKeys ?? []) {
        expect(shared.fields.get(field), `${name} repeats ${key} with ${field}`).toBeUndefined();
        shared.fields.set(field, name);
      }
      seen.set(key, shared);
    }
  });

  it('writes every path from the API base with named parameters', () => {
    for (const { name, route } of entries) {
      expect(route.template, name).toMatch(/^(\/([a-z0-9._-]+|\{[A-Za-z]+\}))+$/);
    }
  });

  it('names bound operations the same way as the tree', () => {
    const { api } = recordingApi();
    expect(listOperations(api).map((e) => e.name)).toEqual(listOperations(catalogue).map((e) => e.name));
  });
});
