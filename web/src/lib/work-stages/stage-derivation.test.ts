// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { systemClock } from '../clock';
import { useChatStore, type StatusAck } from '../../stores/chat-store';
import { useSwarmStore } from '../../stores/swarm-store';
import { useStageStore, workClock } from '../../stores/work-stores';
import { ManualClock } from '../../test/fakes';
import { PROCESS_STAGES } from './process-stages';
import { DECIDE_HOLD_MS, startStageDerivation, type StageDerivation } from './stage-derivation';

const chat = () => useChatStore.getState();
const swarm = () => useSwarmStore.getState();
const stage = () => useStageStore.getState();

let clock: ManualClock;
let derivation: StageDerivation;
/** Every stage the store took, by name ("-" for none), with the work id. */
let seen: string[];
let stopWatching: () => void;

beforeEach(() => {
  clock = new ManualClock();
  clock.time = 10_000;
  workClock.current = clock;
  seen = [];
  stopWatching = useStageStore.subscribe((state, before) => {
    if (state.stage === before.stage && state.taskId === before.taskId) return;
    seen.push(state.stage === null ? '-' : `${PROCESS_STAGES[state.stage]!.name} ${state.taskId}`);
  });
  derivation = startStageDerivation(clock);
});
afterEach(() => {
  stopWatching();
  derivation.stop();
  workClock.current = systemClock;
});

const step = (id: string, fields: Partial<StatusAck> = {}): StatusAck => ({
  id,
  agentSlug: 'olvy',
  text: 'web search',
  phase: 'executing',
  timestamp: clock.now(),
  ...fields,
});
const runStep = (id: string) => chat().addStatusAck(step(id));
const finishStep = (id: string) => chat().addStatusAck(step(id, { phase: 'complete' }));
const stream = (text: string) => chat().setStreamingText(text, 'olvy');
const endTurn = () =>
  chat().finalizeMessage('olvy', {
    id: `m-${clock.now()}`,
    role: 'assistant',
    content: 'done',
    timestamp: new Date(clock.now()).toISOString(),
    agentSlug: 'olvy',
  });
const approval = (id: string) =>
  chat().addStatusAck(step(id, { approval: { approvalId: id, askText: 'Send it?', doneText: 'Sent', danger: false } }));

describe('the stages of one turn', () => {
  it('goes Define, Discover, Synthesize and Decide through a turn with one tool round, Decide going 4 s later', () => {
    chat().setThinkingAgent('olvy');
    runStep('s1');
    finishStep('s1');
    stream('Here');
    stream('Here is');
    endTurn();
    expect(seen).toEqual(['Define work-1', 'Discover work-1', 'Synthesize work-1', 'Decide work-1']);
    clock.advance(DECIDE_HOLD_MS - 1);
    expect(stage().stage).toBe(5);
    clock.advance(1);
    expect(stage()).toMatchObject({ stage: null, taskId: null });
  });

  it('goes straight from Define to Decide for a plain reply, and starts again at Define under a new id', () => {
    chat().setThinkingAgent('olvy');
    stream('Hi');
    endTurn();
    clock.advance(DECIDE_HOLD_MS);
    chat().setThinkingAgent('olvy');
    expect(seen).toEqual(['Define work-1', 'Decide work-1', '-', 'Define work-2']);
  });

  it('ignores the work of other companions', () => {
    chat().setThinkingAgent('juno');
    chat().addStatusAck(step('j1', { agentSlug: 'juno' }));
    expect(seen).toEqual([]);
  });
});

describe('moving only forward', () => {
  it('moves from Analyze to Validate on a pending approval, and keeps Decide until new work starts', () => {
    chat().setThinkingAgent('olvy');
    runStep('s1');
    finishStep('s1');
    runStep('s2');
    expect(stage().stage).toBe(2);
    finishStep('s2');
    approval('a1');
    expect(seen.at(-1)).toBe('Validate work-1');
    chat().resolveApprovalAck('a1', 'approved');
    stream('Sent');
    endTurn();
    expect(seen.at(-1)).toBe('Decide work-1');
    // Decide stays through changes that start no work, and a new piece of work starts over.
    chat().setWsStatus('connected');
    swarm().spawnOrb('olvy', 'not-a-worker');
    expect(stage()).toMatchObject({ stage: 5, taskId: 'work-1' });
    runStep('s3');
    expect(seen.at(-1)).toBe('Discover work-2');
  });

  it('keeps a Decide reached while streaming when a later tool round of that turn would go back', () => {
    chat().setThinkingAgent('olvy');
    stream('Let me check');
    expect(stage().stage).toBe(5);
    runStep('s1');
    expect(stage().stage).toBe(5);
    expect(seen).toEqual(['Define work-1', 'Decide work-1']);
  });
});

describe('helpers sent out', () => {
  it('goes Discover with helpers out, Synthesize when they return, and clears once they are gone', () => {
    swarm().spawnWorkerOrb('olvy', 'task-a');
    expect(seen).toEqual(['Discover work-1']);
    swarm().dissolveWorkerOrb('olvy-task-a');
    expect(seen.at(-1)).toBe('Synthesize work-1');
    useSwarmStore.setState({ spawnedOrbs: [] });
    // Returned helpers keep Synthesize until the work is over, which it is now.
    expect(stage().stage).toBe(3);
    chat().setThinkingAgent('olvy');
    expect(seen.at(-1)).toBe('Define work-2');
  });
});

it('lets the stage go when it stops', () => {
  derivation.stop();
  chat().setThinkingAgent('olvy');
  expect(stage().stage).toBeNull();
  derivation = startStageDerivation(clock);
  expect(stage().stage).toBe(0);
  chat().setThinkingAgent(null);
  stream('x');
  endTurn();
  derivation.stop();
  expect(clock.pending()).toEqual([]);
  derivation = startStageDerivation(clock);
});
