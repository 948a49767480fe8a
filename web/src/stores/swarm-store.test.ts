// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import { resolveAgentName } from '../lib/agent-names';
import { setWindowLink, replayCrossWindow } from '../lib/page/cross-window';
import { runSessionEnd } from '../lib/session-end';
import { accentOfAgent } from './orb-themes';
import {
  replaySwarmAction,
  useSwarmStore,
  WORKER_VISIBLE_CAP,
  type RosterHelper,
  type SwarmFields,
} from './swarm-store';

const swarm = () => useSwarmStore.getState();
const ids = () => swarm().orchestrators.map((entry) => entry.id);
const lead: RosterHelper = { id: 'lead', name: 'Nova', agent_type: 'orchestrator' };
const companion = (name: string, extra: Partial<RosterHelper> = {}): RosterHelper => ({
  id: `h-${name.toLowerCase()}`,
  name,
  agent_type: 'companion',
  ...extra,
});

const near = (actual: readonly number[], expected: readonly number[]) =>
  expected.forEach((value, i) => expect(actual[i]).toBeCloseTo(value, 3));

afterEach(() => setWindowLink(null));

describe('roster', () => {
  it('starts with the lead and the two occupants in one ring', () => {
    expect(
      swarm().orchestrators.map(({ id, label, kind, layer, indexInLayer }) => [id, label, kind, layer, indexInLayer]),
    ).toEqual([
      ['olvy', 'Olvy', undefined, 0, 0],
      ['brain', 'Brain', 'brain', 0, 1],
      ['marketplace', 'Marketplace', 'marketplace', 0, 2],
    ]);
    near(swarm().orchestrators[0]!.position, [3.5, 0, 6.062]);
  });

  it('puts the lead first, the occupants next, companions by name, five to a ring', () => {
    swarm().setOrchestratorsFromHelpers([companion('B'), companion('A'), lead]);
    expect(ids()).toEqual(['lead', 'brain', 'marketplace', 'h-a', 'h-b']);
    expect(swarm().orchestrators.every((entry) => entry.layer === 0 && entry.position[1] === 0)).toBe(true);
    swarm().setOrchestratorsFromHelpers([companion('B'), companion('A'), lead, companion('C')]);
    const sixth = swarm().orchestrators[5]!;
    expect([sixth.id, sixth.layer, sixth.indexInLayer]).toEqual(['h-c', 1, 0]);
    near(sixth.position, [-7, -4, 0]);
  });

  it('leaves out pinned members and occupant ids, and empties with nothing left', () => {
    swarm().setOrchestratorsFromHelpers([
      { ...lead, is_pinned: true },
      companion('Juno'),
      { id: 'brain', name: 'Brain' },
    ]);
    expect(ids()).toEqual(['h-juno', 'brain', 'marketplace']);
    swarm().setOrchestratorsFromHelpers([{ ...lead, is_pinned: true }]);
    expect(ids()).toEqual([]);
  });

  it('registers each member with the themes and the agent names', () => {
    swarm().setOrchestratorsFromHelpers([lead, companion('Quill', { id: 'q-1', color: '#26D968' })]);
    expect(accentOfAgent('q-1')).toBe('#26d968');
    expect(resolveAgentName('q-1')).toBe('quill');
  });

  it.each([
    ['the focused companion stays', [lead, companion('A'), companion('B')], 'h-b'],
    ['the focused companion went', [lead, companion('A')], 'lead'],
  ])('keeps the focus on its id when %s', (_case, next, focused) => {
    swarm().setOrchestratorsFromHelpers([lead, companion('A'), companion('B')]);
    swarm().setFocusIndex(4);
    swarm().setOrchestratorsFromHelpers(next);
    expect(swarm().orchestrators[swarm().focusIndex]!.id).toBe(focused);
  });

  it.each([
    [false, 1, 1],
    [true, 1, 0],
    [true, 3, 3],
  ])('with the switcher hidden %s, focusing entry %i focuses %i', (hidden, index, focused) => {
    swarm().setOrchestratorsFromHelpers([lead, companion('A')]);
    swarm().setSwitcherHidden(hidden);
    swarm().setFocusIndex(index);
    expect(swarm().focusIndex).toBe(focused);
  });

  it('closes the settings shortcut when the focus moves', () => {
    swarm().openPanel('you', 'full');
    expect(swarm()).toMatchObject({ panelOpen: true, panelSection: 'you', panelSize: 'full', panelTab: null });
    swarm().setFocusIndex(2);
    expect(swarm()).toMatchObject({ panelOpen: false, panelSection: null, panelSize: 'quick', panelTab: null });
  });
});

describe('spawned orbs', () => {
  it('places an orb by the task id, pulses the parent, and ignores an unknown parent', () => {
    swarm().spawnOrb('nobody', 't1');
    expect(swarm().spawnedOrbs).toEqual([]);
    swarm().spawnOrb('olvy', 't1');
    const [orb] = swarm().spawnedOrbs;
    expect(orb).toMatchObject({
      id: 'olvy-t1',
      agentId: 'sub-t1',
      parentId: 'olvy',
      taskId: 't1',
      state: 'emerging',
      birthProgress: 0,
      dissolve: 0,
      coneFade: 0.85,
      isWorker: false,
    });
    near(orb!.position, [4.414, 0.501, 3.962]);
    expect(swarm().dispatchPulses).toEqual({ olvy: 1 });
    expect(swarm().olvDispatchFlash).toBe(0);
  });

  it('keeps a second orb of the same parent clear of the first', () => {
    swarm().spawnOrb('olvy', 't1');
    swarm().spawnOrb('olvy', 't1b', 'child');
    const [first, second] = swarm().spawnedOrbs;
    const gap = Math.hypot(...first!.position.map((v, i) => v - second!.position[i]!));
    expect(gap).toBeGreaterThanOrEqual(1.2);
    expect(second!.agentId).toBe('child');
  });

  it('queues workers beyond the cap and spawns the first queued one when a visible one dissolves', () => {
    for (let i = 0; i <= WORKER_VISIBLE_CAP; i += 1) swarm().spawnWorkerOrb('olvy', `w${i}`);
    expect(swarm().spawnedOrbs.map((orb) => orb.id)).toHaveLength(WORKER_VISIBLE_CAP);
    expect(swarm().spawnedOrbs.every((orb) => orb.isWorker)).toBe(true);
    expect(swarm().olvDispatchFlash).toBe(1);
    expect(swarm().pendingWorkerQueue).toEqual({ olvy: [{ taskId: 'w6', agentId: 'w6' }] });
    expect(swarm().hiddenWorkerCount).toEqual({ olvy: 1 });

    swarm().dissolveWorkerOrb('olvy-w0');
    expect(swarm().spawnedOrbs.find((orb) => orb.id === 'olvy-w0')!.state).toBe('dissolving');
    expect(swarm().spawnedOrbs.at(-1)).toMatchObject({ id: 'olvy-w6', agentId: 'w6', isWorker: true });
    expect(swarm().pendingWorkerQueue).toEqual({ olvy: [] });
    expect(swarm().hiddenWorkerCount).toEqual({ olvy: 0 });
  });

  it('makes an orb active, then dissolving', () => {
    swarm().spawnOrb('olvy', 't1');
    swarm().stabilizeOrb('olvy-t1');
    expect(swarm().spawnedOrbs[0]).toMatchObject({ state: 'active', birthProgress: 1 });
    swarm().dissolveOrb('olvy-t1');
    expect(swarm().spawnedOrbs[0]!.state).toBe('dissolving');
  });
});

describe('streams and pulses', () => {
  it('adds one stream however often the same one fires', () => {
    swarm().fireCone('a', 'b', 'c');
    swarm().fireCone('a', 'b', 'c');
    swarm().fireOrchestratorCone('b', 'c');
    swarm().fireOrchestratorCone('b', 'c');
    expect(swarm().orchestratorCones).toEqual([
      { id: 'cone-a-b-c', sourceId: 'a', targetId: 'b', correlationId: 'c', progress: 0, fade: 1 },
      { id: 'cone-b-c', targetId: 'b', correlationId: 'c', progress: 0, fade: 1 },
    ]);
    expect(swarm().dispatchPulses).toEqual({ a: 1 });
    expect(swarm().olvDispatchFlash).toBe(1);
  });

  it('pulses the parent and flashes the lead when a worker returns', () => {
    swarm().markWorkerReturnArrived('h-a');
    swarm().triggerDispatchPulse('h-b');
    expect(swarm().dispatchPulses).toEqual({ 'h-a': 1, 'h-b': 1 });
    expect(swarm().olvDispatchFlash).toBe(1);
  });
});

describe('in a window other than main', () => {
  const detached = () => {
    const sent: Array<[string, unknown]> = [];
    setWindowLink({ label: () => 'detached-chat-x', emitToMain: (event, payload) => void sent.push([event, payload]) });
    return sent;
  };

  it.each([
    ['fireCone', () => swarm().fireCone('a', 'b', 'c'), ['a', 'b', 'c']],
    ['fireOrchestratorCone', () => swarm().fireOrchestratorCone('b', 'c'), ['b', 'c']],
    ['triggerDispatchPulse', () => swarm().triggerDispatchPulse('a'), ['a']],
    ['invalidateKnowledgeGraph', () => swarm().invalidateKnowledgeGraph(), []],
  ] as const)('%s changes nothing here and goes to main', (action, call, args) => {
    const sent = detached();
    const before: SwarmFields = { ...swarm() };
    call();
    expect({ ...swarm() }).toEqual(before);
    expect(sent).toEqual([['xwin:swarm', { action, args }]]);
  });

  it('applies locally in main and while the label is unknown', () => {
    setWindowLink({ label: () => null, emitToMain: vi.fn() });
    swarm().invalidateKnowledgeGraph();
    setWindowLink({ label: () => 'main', emitToMain: vi.fn() });
    swarm().invalidateKnowledgeGraph();
    expect(swarm().knowledgeVersion).toBe(2);
  });
});

describe('replay in main', () => {
  it.each([
    [
      { action: 'fireCone', args: ['a', 'b', 'c'] },
      true,
      { orchestratorCones: [expect.objectContaining({ id: 'cone-a-b-c' })], dispatchPulses: { a: 1 } },
    ],
    [
      { action: 'fireOrchestratorCone', args: ['b', 'c'] },
      true,
      { orchestratorCones: [expect.objectContaining({ id: 'cone-b-c' })], olvDispatchFlash: 1 },
    ],
    [{ action: 'triggerDispatchPulse', args: ['a'] }, true, { dispatchPulses: { a: 1 } }],
    [{ action: 'invalidateKnowledgeGraph', args: [] }, true, { knowledgeVersion: 1 }],
    [{ action: 'fireCone', args: ['a', 'b'] }, false, {}],
    [{ action: 'triggerDispatchPulse', args: [7] }, false, {}],
    [{ action: 'spawnOrb', args: ['olvy', 't1'] }, false, {}],
    [{ action: 'setOrchestratorsFromHelpers', args: [[]] }, false, {}],
    ['fireCone', false, {}],
    [null, false, {}],
  ])('replays %j: %s', (payload, replayed, change) => {
    const before: SwarmFields = { ...swarm() };
    expect(replaySwarmAction(payload)).toBe(replayed);
    expect({ ...swarm() }).toEqual({ ...before, ...change });
  });

  it('is what main runs for an arriving xwin:swarm', () => {
    expect(replayCrossWindow('xwin:swarm', { action: 'triggerDispatchPulse', args: ['h-a'] })).toBe(true);
    expect(swarm().dispatchPulses).toEqual({ 'h-a': 1 });
  });
});

describe('knowledge, work orders and the session end', () => {
  it('keeps requests until they are taken, and forgets everything at the session end', () => {
    swarm().setOrchestratorsFromHelpers([lead, companion('A')]);
    swarm().openKnowledgeEntry('ke-1');
    swarm().openWorkOrder('w-1');
    swarm().spawnWorkerOrb('lead', 't1');
    swarm().openCardView();
    expect(swarm()).toMatchObject({ pendingKnowledgeOpen: 'ke-1', workOrderWorkerId: 'w-1', cardViewOpen: true });
    swarm().clearPendingKnowledgeOpen();
    swarm().closeWorkOrder();
    swarm().closeCardView();
    expect(swarm()).toMatchObject({ pendingKnowledgeOpen: null, workOrderWorkerId: null, cardViewOpen: false });
    runSessionEnd();
    expect(ids()).toEqual(['olvy', 'brain', 'marketplace']);
    expect(swarm().spawnedOrbs).toEqual([]);
  });
});
