import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { listOperations, type CatalogueEntry } from '../../web/src/lib/cloud/catalogue/core';
import { ApiError } from '../../web/src/lib/cloud/cloud-client';
import { accountBook } from '../src/handlers/account';
import { PERSONAL_CALENDAR, personalBook } from '../src/handlers/calendar';
import { FIXTURE_DOCUMENT } from '../src/handlers/property-management';
import { CALLS_PATH, SMS_PATH } from '../src/handlers/communications';
import { concretePath, RouteTable } from '../src/routes';
import { openEventStream } from './support/sse';
import { startTestStandin, type TestStandin } from './support/standin';

// Arguments beyond the path parameters, for operations whose own arguments cannot be left out.
const extraArgs: Record<string, unknown[]> = {
  'files.upload': [new File(['hello'], 'hello.txt', { type: 'text/plain' }), 'region-1', ['a', 'b']],
  'uploads.image': [new File([new Uint8Array([137, 80, 78, 71])], 'dot.png', { type: 'image/png' })],
  'telegramBots.add': [{ helper_id: 'sample-helperId', bot_token: '123:abc' }],
  'helpers.updateCustomInstructions': [{ custom_instructions: 'Be brief.' }],
  'portals.updateScope': [{ scope: { knowledge: true } }],
  'localActions.register': [{ device_id: 'dev-1', name: 'This computer', platform: 'linux' }],
  'calendar.listEvents': [{ timeMin: '2025-01-01T00:00:00.000Z', timeMax: '2025-02-01T00:00:00.000Z' }],
  'propertyManagement.contacts': [{ limit: 5 }],
  // The account's one other person (data/seed.json).
  'artifactSharing.addPerson': ['u-team-1'],
  'voicePreview.play': [{ voice_id: 'voice-ava', agent_name: 'Olvy' }],
  'agentConfig.update': [{ name: 'Front Desk' }],
  'tasks.recent': [5],
  'dataCollections.listRecords': [{ limit: 5 }],
  'communications.smsTest': ['Hello'],
  'communications.smsSend': [{ thread_id: 'sample-threadId', body: 'Hello' }],
  'communications.smsSendNew': [{ to_number: '+15555550101', body: 'Hello', contact_name: '' }],
  'communications.smsSetAi': [true],
  'communications.uploadSmsMedia': [new File([new Uint8Array([137, 80, 78, 71])], 'dot.png', { type: 'image/png' })],
};

// A workspace address must name a seeded workspace; other parameters name records made below.
// Records the stand-in holds fixed are addressed by their own ids.
const FIXED_IDS: Readonly<Record<string, string>> = { suggestionId: 's1', channel: 'phone' };

const sample = (name: string, t: TestStandin) =>
  name === 'slug' ? (t.seed.tenants[0]?.org_slug ?? '') : (FIXED_IDS[name] ?? `sample-${name}`);

describe('every catalogue operation against the stand-in', () => {
  let t: TestStandin;
  const table = new RouteTable();

  beforeAll(async () => {
    t = await startTestStandin();
    await t.signIn();
    // Every record an item route addresses exists, so an answer of 404 can only mean an unknown route.
    const standin = t.running.standin;
    const user = standin.users.get(t.seed.users[0]?.id ?? '');
    for (const route of table.routes) {
      if (route.shape !== 'item' || !route.collection) continue;
      const params = Object.fromEntries(route.params.map((name) => [name, sample(name, t)]));
      const id = params[route.params[route.params.length - 1] ?? ''] ?? '';
      const store = route.signIn ? standin.store(user?.tenantId ?? '') : standin.publicStore;
      store.put(concretePath(route.collection, params), { id });
    }
    const book = personalBook(Date.now());
    book.events.push({
      id: sample('eventId', t),
      title: 'Sample',
      start: '2025-01-06',
      calendar_id: PERSONAL_CALENDAR,
    });
    standin.calendarBooks.set(user?.tenantId ?? '', book);
    if (user) {
      accountBook(standin, user).telegram.push({
        id: sample('botId', t),
        helper_id: 'sample-helperId',
        helper_name: 'Sample',
        bot_username: 'sample_bot',
        status: 'active',
        chat_id_verified: true,
        last_message_at: null,
      });
    }
    standin
      .store(user?.tenantId ?? '')
      .setDocument(CALLS_PATH, [{ id: sample('callId', t), from_number: '+15555550100', has_recording: true }]);
    standin.store(user?.tenantId ?? '').setDocument(SMS_PATH, {
      threads: [{ id: sample('threadId', t), contact_phone: '+15555550100', ai_enabled: false, unread_count: 0 }],
      messages: {},
      nextId: 1,
    });
    standin.orgBooks.set(user?.tenantId ?? '', {
      sources: [
        {
          id: sample('sourceId', t),
          label: 'Sample',
          source_type: 'propertyware',
          credentials_masked: {},
          created_at: new Date().toISOString(),
          syncStartedAt: null,
        },
      ],
      records: [],
      nextId: 1,
    });
    const contact = { [sample('contactId', t)]: {} };
    standin.store(user?.tenantId ?? '').setDocument(FIXTURE_DOCUMENT, {
      details: { [sample('propertyId', t)]: { id: sample('propertyId', t) } },
      owners: contact,
      prospects: contact,
      tenants: contact,
      work_orders: [{ id: sample('workOrderId', t) }],
    });
    await t.control('/onboarding/checklist', {
      method: 'PATCH',
      body: { items: [{ id: sample('itemId', t), title: 'Sample', completed_at: null }] },
    });
    await t.control('/workers/sample-workerId/work-order', { method: 'PUT', body: { state: 'done' } });
    await t.control(`/data-catalog/system/${sample('systemId', t)}`, { method: 'PUT', body: { metrics: {} } });
    await t.control(`/data-collections/${sample('collectionId', t)}`, { method: 'PUT', body: { records: [] } });
    await t.control('/memory-graph', {
      method: 'PUT',
      body: {
        nodes: [
          { id: sample('nodeId', t), label: 'Sample' },
          { id: 'sample-memory', label: 'Sample', payload_type: 'memory', payload_id: sample('memoryId', t) },
        ],
      },
    });
  });

  afterAll(() => t.close());

  async function statusOf(entry: CatalogueEntry, call: () => Promise<unknown>): Promise<number> {
    try {
      await call();
      return t.running.standin.journal.list().at(-1)?.status ?? 0;
    } catch (error) {
      if (error instanceof ApiError) return error.status;
      throw new Error(`${entry.name} failed before an answer: ${(error as Error).message}`);
    }
  }

  it('answers every operation on its own route, with neither 404 nor a server failure', async () => {
    const withOwner = (owner: object) =>
      listOperations(owner).map((entry) => ({
        ...entry,
        // eslint-disable-next-line @typescript-eslint/no-explicit-any -- a walk by name through nested namespaces
        fn: entry.name.split('.').reduce<any>((node, key) => node[key], owner) as (...args: unknown[]) => unknown,
      }));
    const entries = [...withOwner(t.api), ...withOwner(t.direct)];
    // Deletions last, so that every other operation finds its record.
    const ordered = [
      ...entries.filter((e) => e.route.method !== 'DELETE'),
      ...entries.filter((e) => e.route.method === 'DELETE'),
    ];
    const problems: string[] = [];
    for (const entry of ordered) {
      const { fn } = entry;
      const args = [...entry.route.params.map((name) => sample(name, t)), ...(extraArgs[entry.name] ?? [])];

      let status: number;
      if (entry.route.kind === 'stream') {
        const stream = await openEventStream(fn(...args) as string);
        status = stream.status;
        stream.close();
      } else {
        status = await statusOf(entry, async () => fn(...args));
      }
      const journalled = t.running.standin.journal.list().at(-1);
      if (status === 404 || status === 405 || status >= 500) problems.push(`${entry.name}: ${status}`);
      else if (journalled?.operation !== entry.name) problems.push(`${entry.name} reached ${journalled?.operation}`);
    }
    expect(problems).toEqual([]);
  });
});
