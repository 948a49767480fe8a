// Time in the feed: a "now" that ticks while something runs, and the turn
// activity line's turn, which outlives its last phase by a moment.
import { useEffect, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { resolveAgentId } from '../../../lib/agent-names';
import type { Clock } from '../../../lib/clock';
import { useChatStore } from '../../../stores/chat-store';
import { useVoiceStore } from '../../../stores/voice-store';
import { activityPhase, type PhaseInputs } from './feed-rules';

export const TICK_MS = 1_000;
export const TURN_LINGER_MS = 1_500;

/** The clock's time, read again every `every` ms while `active`. */
export function useNow(clock: Clock, active: boolean, every = TICK_MS): number {
  const [, setTick] = useState(0);
  useEffect(() => {
    if (!active) return;
    let handle = clock.setTimeout(function tick() {
      setTick((n) => n + 1);
      handle = clock.setTimeout(tick, every);
    }, every);
    return () => clock.clearTimeout(handle);
  }, [clock, active, every]);
  return clock.now();
}

interface Turn {
  readonly start: number;
  readonly end: number | null;
}

/** The turn around a phase: starts with the first phase, ends when none applies, kept `TURN_LINGER_MS` longer. */
export function useTurn(phase: string | null, clock: Clock): Turn | null {
  const [turn, setTurn] = useState<Turn | null>(null);
  const [wasBusy, setWasBusy] = useState(false);
  const busy = phase !== null;
  if (busy !== wasBusy) {
    setWasBusy(busy);
    const now = clock.now();
    setTurn((current) => {
      if (busy) return current === null ? { start: now, end: null } : { ...current, end: null };
      return current === null ? null : { ...current, end: now };
    });
  }
  const lingering = !busy && turn !== null;
  useEffect(() => {
    if (!lingering) return;
    const handle = clock.setTimeout(() => setTurn(null), TURN_LINGER_MS);
    return () => clock.clearTimeout(handle);
  }, [lingering, clock]);
  return turn;
}

export interface TurnActivity {
  readonly visible: boolean;
  /** "m:ss", empty when no turn is shown */
  readonly elapsed: string;
  readonly runningTasks: number;
  readonly phase: string | null;
}

function voiceOf(slug: string): PhaseInputs['voice'] {
  const { voiceCompanionId, agentState } = useVoiceStore.getState();
  if (voiceCompanionId === null || (voiceCompanionId !== slug && voiceCompanionId !== resolveAgentId(slug)))
    return null;
  return agentState === 'speaking' || agentState === 'listening' || agentState === 'thinking' ? agentState : null;
}

/** What the slug's turn is doing, for the activity line. */
export function useTurnActivity(slug: string, clock: Clock): TurnActivity {
  const steps = useChatStore(useShallow((state) => state.statusAcks.filter((ack) => ack.agentSlug === slug)));
  const streaming = useChatStore((state) => state.streamingTexts[slug] !== undefined);
  const thinking = useChatStore((state) => state.thinkingAgent === slug);
  const pairs = useChatStore((state) => state.activeDispatchPairs);
  useVoiceStore((state) => `${state.voiceCompanionId}:${state.agentState}`);
  const phase = activityPhase({ steps, streaming, thinking, voice: voiceOf(slug) });
  const turn = useTurn(phase, clock);
  const now = useNow(clock, turn !== null);
  const id = resolveAgentId(slug) ?? slug;
  const runningTasks = [...pairs].filter((pair) => pair.startsWith(`${id}:`)).length;
  const elapsed = turn === null ? '' : formatElapsedSince(turn, now);
  return { visible: turn !== null || runningTasks > 0, elapsed, runningTasks, phase };
}

function formatElapsedSince(turn: Turn, now: number): string {
  const seconds = Math.max(0, Math.floor(((turn.end ?? now) - turn.start) / 1_000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}
