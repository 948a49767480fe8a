// A scroll area that follows its content's end while the user is at the
// bottom, and stays where it is once they scroll up.
import { useCallback, useEffect, useRef, type RefObject } from 'react';

export const STICK_THRESHOLD_PX = 40;
const UNSTICK_SLACK_PX = 2;

export interface StickToBottom {
  readonly scrollRef: RefObject<HTMLDivElement | null>;
  readonly contentRef: RefObject<HTMLDivElement | null>;
  /** Sticks again and scrolls to the end on the next frame. */
  readonly scrollToBottom: () => void;
}

const below = (area: HTMLElement) => area.scrollHeight - area.scrollTop - area.clientHeight;

export function useStickToBottom(): StickToBottom {
  const scrollRef = useRef<HTMLDivElement | null>(null);
  const contentRef = useRef<HTMLDivElement | null>(null);
  const stuck = useRef(true);
  const lastTop = useRef(0);

  useEffect(() => {
    const area = scrollRef.current;
    const content = contentRef.current;
    if (!area || !content) return;
    const onScroll = () => {
      const movedUp = area.scrollTop < lastTop.current;
      lastTop.current = area.scrollTop;
      const distance = below(area);
      if (movedUp && distance > UNSTICK_SLACK_PX) stuck.current = false;
      else if (distance <= STICK_THRESHOLD_PX) stuck.current = true;
    };
    const follow = () => {
      // The scroll event comes with the next frame; content that changes
      // before it must not pull back a view the user has just moved up.
      onScroll();
      if (!stuck.current) return;
      area.scrollTop = area.scrollHeight;
      lastTop.current = area.scrollTop;
    };
    area.addEventListener('scroll', onScroll, { passive: true });
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(follow);
    observer?.observe(content);
    const mutations = new MutationObserver(follow);
    mutations.observe(content, { childList: true, subtree: true, characterData: true });
    follow();
    return () => {
      area.removeEventListener('scroll', onScroll);
      observer?.disconnect();
      mutations.disconnect();
    };
  }, []);

  const scrollToBottom = useCallback(() => {
    stuck.current = true;
    requestAnimationFrame(() => {
      const area = scrollRef.current;
      if (!area) return;
      area.scrollTop = area.scrollHeight;
      lastTop.current = area.scrollTop;
    });
  }, []);

  return { scrollRef, contentRef, scrollToBottom };
}
