// Whether what an element draws can be seen: the window shown, the element
// inside the viewport (not scrolled away), and its layer not covered by
// another view or modal. Render loops run only while all three hold; a
// covered or hidden window then costs no frames at all.
import { createContext, useContext, useEffect, useState, type RefObject } from 'react';

/**
 * False inside a layer that another view or modal covers. The shell knows
 * which layer is on top and provides it; outside any layer it is true.
 */
export const LayerShownContext = createContext(true);

/** Whether the window is shown (not minimised, not on another workspace, not a background tab). */
export function usePageShown(): boolean {
  const [shown, setShown] = useState(() => typeof document === 'undefined' || !document.hidden);
  useEffect(() => {
    const changed = () => setShown(!document.hidden);
    changed();
    document.addEventListener('visibilitychange', changed);
    return () => document.removeEventListener('visibilitychange', changed);
  }, []);
  return shown;
}

/** Whether the element meets the viewport, scroll containers' clipping included; true where the page cannot tell. */
export function useOnScreen(target: RefObject<Element | null>): boolean {
  const [onScreen, setOnScreen] = useState(true);
  useEffect(() => {
    if (!target.current || typeof IntersectionObserver === 'undefined') return;
    const observer = new IntersectionObserver((entries) => {
      const last = entries.at(-1);
      if (last) setOnScreen(last.isIntersecting);
    });
    observer.observe(target.current);
    return () => observer.disconnect();
  }, [target]);
  return onScreen;
}

/** Whether anything `target` draws can be seen now. */
export function useSeen(target: RefObject<Element | null>): boolean {
  const layerShown = useContext(LayerShownContext);
  const pageShown = usePageShown();
  const onScreen = useOnScreen(target);
  return layerShown && pageShown && onScreen;
}
