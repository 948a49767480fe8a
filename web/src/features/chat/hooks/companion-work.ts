// What a companion is doing right now, as the drawer's header, working line
// and handle show it.
import { isPendingApproval, type StatusAck } from '../../../stores/chat-types';
import { useChatStore } from '../../../stores/chat-store';
import { isRunning } from './feed-rules';

export const THINKING_LINE = 'Thinking…';

/** The last running step's text that is not an approval, else "Thinking…" while it thinks; '' otherwise. */
export function workingLine(acks: readonly StatusAck[], slug: string, thinking: boolean): string {
  const running = acks.filter((ack) => ack.agentSlug === slug && isRunning(ack) && ack.approval === undefined);
  const last = running.at(-1);
  if (last && last.text.trim() !== '') return last.text;
  return thinking ? THINKING_LINE : '';
}

export interface CompanionWork {
  /** Thinking, streaming or running a step. */
  readonly working: boolean;
  /** The working line; none while the reply itself is being written. */
  readonly line: string;
}

export function useCompanionWork(slug: string): CompanionWork {
  const thinking = useChatStore((state) => state.thinkingAgent === slug);
  const streaming = useChatStore((state) => state.streamingTexts[slug] !== undefined);
  const runningStep = useChatStore((state) =>
    state.statusAcks.some((ack) => ack.agentSlug === slug && isRunning(ack) && !isPendingApproval(ack)),
  );
  const line = useChatStore((state) => workingLine(state.statusAcks, slug, state.thinkingAgent === slug));
  return { working: thinking || streaming || runningStep, line: streaming ? '' : line };
}
