// The voice session's toasts: one per key within the throttle window, and the
// agent's own reason shown only when it reads as a sentence for people.
import type { Clock } from '../../lib/clock';
import { useNotificationStore } from '../../stores/notification-store';
import { TOAST_THROTTLE_MS } from './voice-constants';

const REASON_TEXTS: Readonly<Record<string, string>> = {
  api_unreachable: "Couldn't reach voice. Try again in a moment.",
  realtime_unavailable: 'Voice is temporarily unavailable. Try again in a moment.',
  build_failed: "Voice couldn't start. Try again.",
  credits: "You're out of credits.",
};
const OTHER_REASON = "Voice couldn't start. Try again.";

export const DROPPED_TEXT = 'Voice disconnected. Click to start it again.';
export const MIC_TEXT = "Can't hear you — check microphone access.";

/** An agent's reason text, when it is fit to show as it is. */
export function usableReason(text: unknown): string | null {
  if (typeof text !== 'string') return null;
  const trimmed = text.trim();
  if (trimmed === '' || trimmed.length > 120) return null;
  if (/[\r\n{}<>]|:\/\//.test(trimmed)) return null;
  if (/error|exception|traceback|\bat \w+\.\w+/i.test(trimmed)) return null;
  return trimmed;
}

export function unavailableText(reason: string, agentText?: unknown): string {
  return usableReason(agentText) ?? REASON_TEXTS[reason] ?? OTHER_REASON;
}

export interface VoiceToasts {
  unavailable(reason: string, agentText?: unknown): void;
  dropped(): void;
  mic(): void;
  swapRefused(target: string, kept: string): void;
}

export function createVoiceToasts(clock: Clock): VoiceToasts {
  const last = new Map<string, number>();
  const push = (key: string, summary: string, agentName = 'Voice') => {
    const now = clock.now();
    const before = last.get(key);
    if (before !== undefined && now - before < TOAST_THROTTLE_MS) return;
    last.set(key, now);
    useNotificationStore.getState().push({
      id: `voice-${key}-${now}`,
      type: 'failure',
      agentName,
      summary,
      timestamp: new Date(now).toISOString(),
    });
  };
  return {
    unavailable: (reason, agentText) => push(reason, unavailableText(reason, agentText)),
    dropped: () => push('dropped', DROPPED_TEXT),
    mic: () => push('mic', MIC_TEXT),
    swapRefused: (target, kept) => push(`swap-${target}`, `Couldn't switch to ${target} — still with ${kept}.`, kept),
  };
}
