// Which stage the main assistant's work has reached, read from what the chat
// shows of its turn and from the helpers it sent out (worker orbs). A piece
// of work runs from the first sign of activity to the moment all is quiet
// again; within it the stage only moves forward.
import { useEffect } from 'react';
import { systemClock, type Clock } from '../clock';
import { isPendingApproval, useChatStore, type ChatData, type StatusAck } from '../../stores/chat-store';
import { useSwarmStore, type SwarmFields } from '../../stores/swarm-store';
import { useStageStore } from '../../stores/work-stores';
import { STAGE } from './process-stages';

export const MAIN_ASSISTANT = 'olvy';
/** How long the last stage stays shown once reached. */
export const DECIDE_HOLD_MS = 4_000;

export interface StageInputs {
  readonly thinking: boolean;
  readonly streaming: boolean;
  readonly toolActive: boolean;
  readonly pendingApproval: boolean;
  readonly workersOut: number;
  readonly workersReturning: number;
}

export interface WorkCounter {
  readonly id: number;
  readonly toolRounds: number;
  /** The most returning workers seen at once. */
  readonly returned: number;
  readonly wasActive: boolean;
  readonly wasTool: boolean;
  readonly anyWork: boolean;
}

export const initialWorkCounter: WorkCounter = {
  id: 0,
  toolRounds: 0,
  returned: 0,
  wasActive: false,
  wasTool: false,
  anyWork: false,
};

const running = (ack: StatusAck) => ack.phase !== 'complete' && ack.phase !== 'failed';

export function readStageInputs(
  chat: Pick<ChatData, 'thinkingAgent' | 'streamingTexts' | 'statusAcks'>,
  swarm: Pick<SwarmFields, 'spawnedOrbs'>,
  slug: string = MAIN_ASSISTANT,
): StageInputs {
  const steps = chat.statusAcks.filter((ack) => ack.agentSlug === slug);
  const workers = swarm.spawnedOrbs.filter((orb) => orb.isWorker);
  return {
    thinking: chat.thinkingAgent === slug,
    streaming: chat.streamingTexts[slug] !== undefined,
    toolActive: steps.some((ack) => running(ack) && !isPendingApproval(ack)),
    pendingApproval: steps.some(isPendingApproval),
    workersOut: workers.filter((orb) => orb.state !== 'dissolving').length,
    workersReturning: workers.filter((orb) => orb.state === 'dissolving').length,
  };
}

export const sameInputs = (a: StageInputs, b: StageInputs): boolean =>
  (Object.keys(a) as Array<keyof StageInputs>).every((key) => a[key] === b[key]);

export interface Derived {
  readonly counter: WorkCounter;
  /** A stage index, or none. */
  readonly stage: number | null;
  readonly workId: string;
}

export function deriveStage(before: WorkCounter, inputs: StageInputs): Derived {
  const { thinking, streaming, toolActive, pendingApproval, workersOut, workersReturning } = inputs;
  const turnActive = thinking || streaming || toolActive || pendingApproval;
  const anyWork = turnActive || workersOut > 0 || workersReturning > 0;

  let { id, toolRounds, returned } = before;
  if (anyWork && !before.anyWork) {
    id += 1;
    toolRounds = 0;
    returned = 0;
  }
  if (toolActive && !before.wasTool) toolRounds += 1;
  returned = Math.max(returned, workersReturning);
  const turnEnded = before.wasActive && !turnActive && workersOut === 0;
  const workers = workersOut > 0 || returned > 0;

  let stage: number | null;
  if (pendingApproval) stage = STAGE.validate;
  else if (turnEnded) stage = STAGE.decide;
  else if (!turnActive && workersOut === 0) stage = returned > 0 ? STAGE.synthesize : null;
  else if (streaming) stage = toolRounds > 0 || workers ? STAGE.synthesize : STAGE.decide;
  else if (returned > 0) stage = STAGE.synthesize;
  else if (toolRounds >= 2 || (workersOut > 0 && toolRounds >= 1)) stage = STAGE.analyze;
  else if (toolActive || toolRounds === 1 || workersOut > 0) stage = STAGE.discover;
  else if (thinking || turnActive) stage = STAGE.define;
  else stage = null;

  return {
    counter: { id, toolRounds, returned, wasActive: turnActive, wasTool: toolActive, anyWork },
    stage,
    workId: `work-${id}`,
  };
}

export interface StageDerivation {
  stop(): void;
}

/**
 * Runs the derivation on every change of its inputs and writes the stage
 * store; the last stage is cleared once it has been shown for a while.
 */
export function startStageDerivation(clock: Clock = systemClock): StageDerivation {
  let counter = initialWorkCounter;
  let last: StageInputs | null = null;
  let holdTimer: ReturnType<Clock['setTimeout']> | null = null;
  let heldAt: string | null = null;

  const derive = () => {
    const inputs = readStageInputs(useChatStore.getState(), useSwarmStore.getState());
    if (last !== null && sameInputs(last, inputs)) return;
    last = inputs;
    const derived = deriveStage(counter, inputs);
    counter = derived.counter;
    const stages = useStageStore.getState();
    if (derived.stage === null) {
      if (stages.stage !== STAGE.decide) stages.clear();
    } else {
      stages.advanceTo(derived.workId, derived.stage);
    }
  };

  const dropHold = () => {
    if (holdTimer !== null) clock.clearTimeout(holdTimer);
    holdTimer = null;
    heldAt = null;
  };

  const holdDecide = () => {
    const { stage, taskId, changedAt } = useStageStore.getState();
    if (stage !== STAGE.decide) {
      dropHold();
      return;
    }
    const mark = `${taskId}@${changedAt}`;
    if (mark === heldAt) return;
    dropHold();
    heldAt = mark;
    const wait = Math.max(0, changedAt + DECIDE_HOLD_MS - clock.now());
    holdTimer = clock.setTimeout(() => {
      holdTimer = null;
      useStageStore.getState().clear(taskId);
    }, wait);
  };

  const stopChat = useChatStore.subscribe(derive);
  const stopSwarm = useSwarmStore.subscribe(derive);
  const stopStage = useStageStore.subscribe(holdDecide);
  derive();
  holdDecide();

  return {
    stop() {
      stopChat();
      stopSwarm();
      stopStage();
      dropHold();
    },
  };
}

/** Runs the stage derivation of the main assistant while the calling view is shown. */
export function useStageDerivation(clock: Clock = systemClock): void {
  useEffect(() => {
    const derivation = startStageDerivation(clock);
    return () => derivation.stop();
  }, [clock]);
}
