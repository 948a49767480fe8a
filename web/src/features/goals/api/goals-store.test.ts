// The goals store against the cloud: optimistic adds and removals that meet
// reloads and late answers, debounced progress saves, and starting steps.
import { http, HttpResponse } from 'msw';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { goalRecord } from '../../../test/goals';
import { runSessionEnd } from '../../../lib/session-end';
import { goalsEnv, PROGRESS_SAVE_MS, resetGoalsStore, useGoalsStore, type GoalsEnv } from './goals-store';

interface Sent {
  method: string;
  path: string;
  body: unknown;
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

let sent: Sent[];
let listed: unknown[];
let clock: ManualClock;
let env: GoalsEnv & { windows: unknown[][]; popups: unknown[][] };
const original = goalsEnv.current;

beforeEach(() => {
  sent = [];
  listed = [];
  clock = new ManualClock();
  clock.time = 1_000_000;
  const windows: unknown[][] = [];
  const popups: unknown[][] = [];
  env = {
    clock,
    inShell: () => true,
    createWindow: async (...args) => void windows.push(args),
    openBrowserWindow: (...args) => void popups.push(args),
    windows,
    popups,
  };
  goalsEnv.current = env;
  resetGoalsStore();
  const keep = async (request: Request) => {
    const text = await request.text();
    sent.push({
      method: request.method,
      path: new URL(request.url).pathname.replace(/^\/api/, ''),
      body: text ? JSON.parse(text) : null,
    });
  };
  cloud.use(
    http.get(at('/goals'), () => HttpResponse.json(listed)),
    http.patch(at('/goals/:id'), async ({ request, params }) => {
      await keep(request);
      return HttpResponse.json(goalRecord(String(params.id), 'answered'));
    }),
    http.delete(at('/goals/:id'), async ({ request }) => {
      await keep(request);
      return new HttpResponse(null, { status: 204 });
    }),
  );
});
afterEach(() => {
  goalsEnv.current = original;
  resetGoalsStore();
});

const store = () => useGoalsStore.getState();
const titles = () => store().goals.map((g) => `${g.title}${g.pending ? ' (pending)' : ''}`);

function createAnswers(answer: Promise<Response>) {
  cloud.use(
    http.post(at('/goals'), async ({ request }) => {
      await keep(request);
      return answer;
    }),
  );
  async function keep(request: Request) {
    sent.push({
      method: 'POST',
      path: new URL(request.url).pathname.replace(/^\/api/, ''),
      body: await request.json(),
    });
  }
}

describe('loading and normalising', () => {
  it('reads the cloud record into the store goal', async () => {
    listed = [
      goalRecord('a', 'Run', {
        progress: 104.6,
        created_at: 'not a time',
        source: 'onboarding',
        setup_recs_at: '2026-01-02T00:00:00Z',
      }),
      goalRecord('b', 'Read', {
        progress: -3,
        suggestions: [{ task: 'Open it', why: 'Start' }, { nope: 1 }],
        suggestions_at: '2026-01-03T00:00:00Z',
      }),
      { title: 'no id' },
    ];
    await store().load();
    expect(store().status).toBe('ready');
    const [a, b] = store().goals;
    expect(store().goals).toHaveLength(2);
    expect(a).toMatchObject({
      progress: 100,
      createdAt: clock.time,
      fromOnboarding: true,
      setupRecsAt: Date.parse('2026-01-02T00:00:00Z'),
    });
    expect(b).toMatchObject({ progress: 0, fromOnboarding: false, suggestions: [{ task: 'Open it', why: 'Start' }] });
    expect(b?.suggestedAt).toBe(Date.parse('2026-01-03T00:00:00Z'));
  });

  it('shows loading only while empty, keeps the list on a failure, and runs one load at a time', async () => {
    listed = [goalRecord('a', 'Run')];
    const first = store().load();
    expect(store().status).toBe('loading');
    expect(store().load()).toBe(first);
    await first;
    cloud.use(http.get(at('/goals'), () => new HttpResponse(null, { status: 500 })));
    const again = store().load();
    expect(store().status).toBe('ready');
    await again;
    expect(store().status).toBe('error');
    expect(titles()).toEqual(['Run']);
  });
});

describe('adding', () => {
  it('lists a goal once when a reload listed it before the create answered', async () => {
    const answer = deferred<Response>();
    createAnswers(answer.promise);
    const adding = store().add('  ship   the  app ');
    expect(titles()).toEqual(['ship the app (pending)']);
    await vi.waitFor(() => expect(sent).toEqual([{ method: 'POST', path: '/goals', body: { title: 'ship the app' } }]));
    listed = [goalRecord('g1', 'Ship the App')];
    await store().load();
    expect(titles()).toEqual(['Ship the App']);
    answer.resolve(HttpResponse.json(goalRecord('g1', 'ship the app'), { status: 201 }));
    expect(await adding).toMatchObject({ id: 'g1' });
    expect(store().goals.map((g) => g.id)).toEqual(['g1']);
  });

  it('keeps the pending goal through a reload, takes the answer, and drops it when the create fails', async () => {
    const answer = deferred<Response>();
    createAnswers(answer.promise);
    listed = [goalRecord('a', 'Old')];
    const adding = store().add('New');
    await store().load();
    expect(titles()).toEqual(['Old', 'New (pending)']);
    answer.resolve(HttpResponse.json(goalRecord('n', 'New'), { status: 201 }));
    await adding;
    expect(store().goals.map((g) => [g.id, g.pending])).toEqual([
      ['a', false],
      ['n', false],
    ]);

    createAnswers(Promise.resolve(new HttpResponse(null, { status: 500 })));
    expect(await store().add('Doomed')).toBeNull();
    expect(titles()).toEqual(['Old', 'New']);
  });

  it('does nothing for an empty text', async () => {
    expect(await store().add(' \n\t ')).toBeNull();
    expect(store().goals).toEqual([]);
    expect(sent).toEqual([]);
  });
});

describe('progress', () => {
  it('saves once, with the last value, 400 ms after the last move', async () => {
    listed = [goalRecord('a', 'Run')];
    await store().load();
    for (let value = 0; value <= 100; value += 5) {
      store().setProgress('a', value);
      clock.advance(50);
    }
    expect(store().goals[0]?.progress).toBe(100);
    clock.advance(PROGRESS_SAVE_MS - 60);
    expect(sent).toEqual([]);
    clock.advance(10);
    await vi.waitFor(() => expect(sent).toEqual([{ method: 'PATCH', path: '/goals/a', body: { progress: 100 } }]));
  });

  it('never saves a pending goal', async () => {
    createAnswers(new Promise(() => undefined));
    void store().add('Pending');
    const id = store().goals[0]!.id;
    store().setProgress(id, 42.4);
    expect(store().goals[0]?.progress).toBe(42);
    clock.advance(PROGRESS_SAVE_MS * 2);
    await Promise.resolve();
    expect(sent.filter((s) => s.method !== 'POST')).toEqual([]);
  });
});

describe('removing', () => {
  it('puts the whole list back when the removal fails', async () => {
    listed = [goalRecord('a', 'A'), goalRecord('b', 'B'), goalRecord('c', 'C')];
    await store().load();
    const before = store().goals;
    cloud.use(http.delete(at('/goals/:id'), () => new HttpResponse(null, { status: 500 })));
    const removing = store().remove('b');
    expect(titles()).toEqual(['A', 'C']);
    await removing;
    expect(store().goals).toBe(before);
  });

  it('deletes a pending goal once its create answers, and a later reload leaves it out', async () => {
    const answer = deferred<Response>();
    createAnswers(answer.promise);
    const adding = store().add('Gone soon');
    await store().remove(store().goals[0]!.id);
    expect(store().goals).toEqual([]);
    expect(sent.filter((s) => s.method === 'DELETE')).toEqual([]);
    answer.resolve(HttpResponse.json(goalRecord('x', 'Gone soon'), { status: 201 }));
    expect(await adding).toBeNull();
    await vi.waitFor(() =>
      expect(sent.filter((s) => s.method === 'DELETE')).toEqual([{ method: 'DELETE', path: '/goals/x', body: null }]),
    );
    listed = [goalRecord('x', 'Gone soon')];
    await store().load();
    expect(store().goals).toEqual([]);
  });
});

describe('starting steps', () => {
  let chat: unknown[];
  let navigations: unknown[];
  const onChat = (event: Event) => chat.push((event as CustomEvent).detail);
  const onNavigate = (event: Event) => navigations.push((event as CustomEvent).detail);
  beforeEach(() => {
    chat = [];
    navigations = [];
    window.addEventListener('olvy-topology-chat', onChat);
    window.addEventListener('olvy-navigate', onNavigate);
  });
  afterEach(() => {
    window.removeEventListener('olvy-topology-chat', onChat);
    window.removeEventListener('olvy-navigate', onNavigate);
  });

  it('asks in the chat for a suggestion, marks it started, then tells the cloud', async () => {
    listed = [
      goalRecord('a', 'ship the app', {
        suggestions: [{ task: 'One' }, { task: 'List what is in the way' }],
        suggestions_at: '2026-01-01T00:00:00Z',
      }),
    ];
    await store().load();
    cloud.use(
      http.patch(at('/goals/:id'), async ({ request }) => {
        sent.push({ method: 'PATCH', path: '/goals/a', body: await request.json() });
        return new HttpResponse(null, { status: 500 });
      }),
    );
    await store().startSuggestion('a', 1);
    expect(chat).toEqual([
      { agentSlug: 'olvy', message: 'Let\'s start on this for my goal "ship the app": List what is in the way' },
    ]);
    expect(sent).toEqual([{ method: 'PATCH', path: '/goals/a', body: { start_suggestion: 1 } }]);
    expect(store().goals[0]?.suggestions.map((s) => s.started_at !== undefined)).toEqual([false, true]);
  });

  const recs = [
    { kind: 'machine', label: 'This computer' },
    { kind: 'files', label: 'Folders' },
    { kind: 'composio', label: 'Connect Gmail', toolkit: 'gmail' },
  ];

  it.each([
    [0, 'Set up access to this computer so you can help with my goal "Inbox zero".'],
    [1, 'Set up access to the folders and files you\'ll need for my goal "Inbox zero".'],
  ])('asks in the chat for set-up step %i', async (index, message) => {
    listed = [goalRecord('a', 'Inbox zero', { source: 'onboarding', setup_recs: recs })];
    await store().load();
    await store().startRec('a', index);
    expect(chat).toEqual([{ agentSlug: 'olvy', message }]);
    expect(sent).toEqual([{ method: 'PATCH', path: '/goals/a', body: { start_rec: index } }]);
  });

  it.each([
    ['javascript:alert(1)', false],
    ['https://auth.example.test/connect?x=1', true],
  ])('connects a toolkit at %s', async (address, opens) => {
    listed = [goalRecord('a', 'Inbox zero', { source: 'onboarding', setup_recs: recs })];
    await store().load();
    // A failed step update leaves the step done here until the next reload.
    cloud.use(
      http.get(at('/integrations/composio/gmail/connect'), () => HttpResponse.json({ auth_url: address })),
      http.patch(at('/goals/:id'), async ({ request }) => {
        sent.push({ method: 'PATCH', path: '/goals/a', body: await request.json() });
        return new HttpResponse(null, { status: 500 });
      }),
    );
    await store().startRec('a', 2);
    expect(env.windows).toEqual(
      opens
        ? [
            [
              expect.stringMatching(/^goal-connect-gmail-/),
              expect.objectContaining({ url: address, width: 560, height: 720 }),
            ],
          ]
        : [],
    );
    expect(navigations).toEqual(opens ? [] : [{ nav: 'integrations' }]);
    expect(chat).toEqual([]);
    expect(store().goals[0]?.setupRecs[2]?.done_at).toEqual(expect.any(String));
    expect(sent).toEqual([{ method: 'PATCH', path: '/goals/a', body: { start_rec: 2 } }]);
  });

  it('opens a browser window outside the desktop shell', async () => {
    env.inShell = () => false;
    listed = [goalRecord('a', 'Inbox zero', { source: 'onboarding', setup_recs: recs })];
    await store().load();
    cloud.use(
      http.get(at('/integrations/composio/gmail/connect'), () =>
        HttpResponse.json({ redirect_url: 'https://auth.example.test/' }),
      ),
    );
    await store().startRec('a', 2);
    expect(env.popups).toEqual([
      ['https://auth.example.test/', '_blank', expect.stringContaining('width=560,height=720')],
    ]);
  });
});

it('asks again for suggestions, and a session end empties the store', async () => {
  listed = [goalRecord('a', 'Run')];
  await store().load();
  const answer = deferred<Response>();
  cloud.use(http.post(at('/goals/a/suggest'), () => answer.promise));
  const asking = store().suggestAgain('a');
  expect(store().goals[0]?.suggesting).toBe(true);
  answer.resolve(
    HttpResponse.json(
      goalRecord('a', 'Run', { suggestions: [{ task: 'New' }], suggestions_at: '2026-01-01T00:00:00Z' }),
    ),
  );
  await asking;
  expect(store().goals[0]).toMatchObject({ suggesting: false, suggestions: [{ task: 'New' }] });
  runSessionEnd();
  expect(store().goals).toEqual([]);
  expect(store().status).toBe('idle');
});
