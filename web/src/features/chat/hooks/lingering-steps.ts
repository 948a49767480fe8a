// Steps left over once a companion falls quiet (a turn that ended without a
// reply end, a completion that came late) are filed into its last reply after
// a while, so the live list does not hold them for ever.
import { useEffect } from 'react';
import { systemClock, type Clock } from '../../../lib/clock';
import { useChatStore, type ChatData, type StatusAck } from '../../../stores/chat-store';

export const LINGER_MS = 7_000;

const running = (step: StatusAck) => step.phase === 'executing' || step.phase === 'reviewing';

interface Quiet {
  readonly busy: boolean;
  readonly steps: number;
}

function quietOf(state: Pick<ChatData, 'thinkingAgent' | 'streamingTexts' | 'statusAcks'>, slug: string): Quiet {
  const steps = state.statusAcks.filter((a) => a.agentSlug === slug);
  return {
    busy: state.thinkingAgent === slug || state.streamingTexts[slug] !== undefined || steps.some(running),
    steps: steps.length,
  };
}

/** For a view that shows the companion's chat. */
export function useLingeringSteps(slug: string, clock: Clock = systemClock): void {
  const thinking = useChatStore((state) => state.thinkingAgent === slug);
  const streaming = useChatStore((state) => state.streamingTexts[slug] !== undefined);
  const anyRunning = useChatStore((state) => state.statusAcks.some((a) => a.agentSlug === slug && running(a)));
  const steps = useChatStore((state) => state.statusAcks.filter((a) => a.agentSlug === slug).length);

  useEffect(() => {
    if (thinking || streaming || anyRunning || steps === 0) return;
    const timer = clock.setTimeout(() => {
      const now = quietOf(useChatStore.getState(), slug);
      if (!now.busy && now.steps > 0) useChatStore.getState().freezeLingeringAcks(slug);
    }, LINGER_MS);
    return () => clock.clearTimeout(timer);
  }, [slug, clock, thinking, streaming, anyRunning, steps]);
}
