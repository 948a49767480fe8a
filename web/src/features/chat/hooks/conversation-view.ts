// What both chat views do around their feed: the engine follows the shown
// companion, the feed scrolls to the end when it changes or when asked, and
// finished steps linger before they are filed.
import { useEffect } from 'react';
import type { Clock } from '../../../lib/clock';
import { useChatEngine } from './chat-engine-provider';
import { useLingeringSteps } from './lingering-steps';
import { useStickToBottom } from './stick-to-bottom';

export const SCROLL_BOTTOM_EVENT = 'olvy-chat-scroll-bottom';

export function useConversationView(slug: string, clock: Clock) {
  const engine = useChatEngine();
  const stick = useStickToBottom();
  const { scrollToBottom } = stick;
  useLingeringSteps(slug, clock);
  useEffect(() => {
    void engine.switchCompanion(slug);
    scrollToBottom();
  }, [engine, slug, scrollToBottom]);
  useEffect(() => {
    window.addEventListener(SCROLL_BOTTOM_EVENT, scrollToBottom);
    return () => window.removeEventListener(SCROLL_BOTTOM_EVENT, scrollToBottom);
  }, [scrollToBottom]);
  return stick;
}
