// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as agentNames from '../../../lib/agent-names';
import { resetSwarmStore, useSwarmStore } from '../../../stores/swarm-store';
import { ManualClock } from '../../../test/fakes';
import { COMPLETED_KEY, DispatchVisuals, INFLIGHT_KEY, type ActivityEvent } from './dispatch-visuals';

const LEAD = { id: 'lead-id', name: 'Olvy', agent_type: 'orchestrator', is_orchestrator: true };
const JUNO = { id: 'juno-id', name: 'Juno', agent_type: 'companion' };
const SCOUT = { id: 'scout-id', name: 'Scout', agent_type: 'bot', parent_companion_id: 'juno-id' };

function setup() {
  const clock = new ManualClock();
  const invalidated: string[] = [];
  const logs: string[] = [];
  const warnings: string[] = [];
  const visuals = new DispatchVisuals({
    swarm: () => useSwarmStore.getState(),
    names: agentNames,
    invalidate: (key) => invalidated.push(key.join('/')),
    clock,
    log: (message) => logs.push(message),
    warn: (message) => warnings.push(message),
  });
  return { clock, invalidated, logs, warnings, visuals };
}

const dispatch = (id: number, from: string, child: string, corr: string): ActivityEvent => ({
  id,
  event_type: 'agent_dispatched',
  agent_name: from,
  detail: `agent=${child} task=x`,
  correlation_id: corr,
});

const orbIds = () => useSwarmStore.getState().spawnedOrbs.map((orb) => orb.id);

beforeEach(() => {
  resetSwarmStore();
  agentNames.resetAgentNames();
  agentNames.registerAgents([LEAD, JUNO, SCOUT]);
  useSwarmStore.getState().setOrchestratorsFromHelpers([LEAD, JUNO]);
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

afterEach(() => vi.restoreAllMocks());

describe('dispatch visuals', () => {
  it('only marks the first list as seen, then handles each new event once', () => {
    const { visuals } = setup();
    const first = [dispatch(0, 'Juno', 'Scout', 'corr-aaaaaaaa-1')];
    visuals.take(first);
    expect(orbIds()).toEqual([]);
    const second = [...first, dispatch(1, 'Juno', 'Scout', 'corr-bbbbbbbb-2')];
    visuals.take(second);
    visuals.take(second);
    expect(orbIds()).toEqual(['juno-id-corr-bbbbbbbb-2']);
  });

  it('draws nothing for a dispatch to a system name', () => {
    const { visuals, invalidated, logs } = setup();
    visuals.take([{ id: 0, event_type: 'noise' }]);
    visuals.take([{ id: 0, event_type: 'noise' }, dispatch(1, 'Olvy', 'Spawner', 'corr-1')]);
    const swarm = useSwarmStore.getState();
    expect(swarm.spawnedOrbs).toEqual([]);
    expect(swarm.orchestratorCones).toEqual([]);
    expect(logs).toEqual([]);
    expect(invalidated).toEqual([]);
  });

  it('streams from the lead to a companion and between companions, logging each', () => {
    const { visuals, logs, invalidated } = setup();
    visuals.take([{ id: 0, event_type: 'noise' }]);
    visuals.take([dispatch(1, 'Olvy', 'Juno', 'abcdefgh-123'), dispatch(2, 'Juno', 'olvy', 'zyxwvuts-9')]);
    expect(useSwarmStore.getState().orchestratorCones.map((cone) => cone.id)).toEqual([
      'cone-juno-abcdefgh-123',
      'cone-juno-olvy-zyxwvuts-9',
    ]);
    expect(logs).toEqual(['[swarm-orb] Olv cone → juno corr=abcdefgh', '[swarm-orb] juno cone → olvy corr=zyxwvuts']);
    expect(invalidated).toEqual([INFLIGHT_KEY.join('/'), INFLIGHT_KEY.join('/')]);
  });

  it.each([
    ['1.5 s', 1500, true],
    ['2.5 s', 2500, false],
  ])('a dispatch whose parent joins after %s is %s drawn', (_, joinAfter, drawn) => {
    const { visuals, clock, logs, warnings } = setup();
    useSwarmStore.getState().setOrchestratorsFromHelpers([LEAD]);
    const stop = visuals.start();
    visuals.take([{ id: 0, event_type: 'noise' }]);
    visuals.take([dispatch(1, 'Juno', 'Scout', 'corr-0123456789')]);
    expect(logs).toEqual(['[swarm-orb] Dispatch: parent=juno child=scout corr=corr-012']);
    expect(orbIds()).toEqual([]);
    clock.advance(joinAfter - 100);
    useSwarmStore.getState().setOrchestratorsFromHelpers([LEAD, JUNO]);
    clock.advance(500);
    stop();
    expect(orbIds()).toEqual(drawn ? ['juno-id-corr-0123456789'] : []);
    expect(warnings).toEqual(drawn ? [] : ['[swarm-orb] Dropping: unknown parent "juno"']);
  });

  it('dissolves the orb of a completed task, for each kind of completion', () => {
    const { visuals, invalidated, logs } = setup();
    visuals.take([{ id: 0, event_type: 'noise' }]);
    const completions: ActivityEvent[] = [
      { id: 10, event_type: 'task_status_updated', detail: 'status=completed', correlation_id: 'c1' },
      { id: 11, event_type: 'task_done', correlation_id: 'c2' },
      { id: 12, event_type: 'task_failed', correlation_id: 'c3' },
      { id: 13, event_type: 'task_status_updated', detail: 'status=running', correlation_id: 'c4' },
    ];
    visuals.take([
      dispatch(1, 'Juno', 'Scout', 'c1'),
      dispatch(2, 'Juno', 'Scout', 'c2'),
      dispatch(3, 'Juno', 'Scout', 'c3'),
      dispatch(4, 'Juno', 'Scout', 'c4'),
    ]);
    invalidated.length = 0;
    visuals.take(completions);
    const states = Object.fromEntries(useSwarmStore.getState().spawnedOrbs.map((orb) => [orb.taskId, orb.state]));
    expect(states).toEqual({ c1: 'dissolving', c2: 'dissolving', c3: 'dissolving', c4: 'emerging' });
    expect(logs).toContain('[swarm-orb] Completion: dissolving juno-id-c1');
    expect(invalidated).toContain(COMPLETED_KEY.join('/'));
  });

  it('grows the orbs of running bot tasks at mount, fully formed, and never twice', () => {
    const { visuals, logs } = setup();
    const tasks = [
      { correlation_id: 'run-12345678', agent_name: 'Scout' },
      { correlation_id: 'run-juno', agent_name: 'Juno' },
      { correlation_id: 'run-system', agent_name: 'Router' },
      { correlation_id: null, agent_name: 'Scout' },
    ];
    visuals.spawnInflight(tasks);
    visuals.spawnInflight(tasks);
    expect(useSwarmStore.getState().spawnedOrbs.map((orb) => [orb.id, orb.state, orb.birthProgress])).toEqual([
      ['juno-id-run-12345678', 'active', 1],
    ]);
    expect(logs).toEqual(['[swarm-orb] Inflight: parent=juno child=scout corr=run-1234']);
  });
});
