// A CSS media query's answer, followed as it changes.
import { useEffect, useState } from 'react';

export const REDUCED_MOTION = '(prefers-reduced-motion: reduce)';

const media = (query: string): MediaQueryList | null =>
  typeof window.matchMedia === 'function' ? window.matchMedia(query) : null;

/** The user's wish for less motion as it stands now; false where the page cannot ask. */
export const prefersReducedMotion = (): boolean => media(REDUCED_MOTION)?.matches ?? false;

/** `fallback` where the page cannot ask. */
export function useMediaQuery(query: string, fallback: boolean): boolean {
  const [matches, setMatches] = useState(() => media(query)?.matches ?? fallback);
  useEffect(() => {
    const list = media(query);
    if (!list) return;
    const changed = () => setMatches(list.matches);
    changed();
    list.addEventListener('change', changed);
    return () => list.removeEventListener('change', changed);
  }, [query]);
  return matches;
}
