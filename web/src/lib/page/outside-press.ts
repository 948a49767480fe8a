// Closes a popup on a mouse press outside it, as menus and suggestion lists do.
import { useEffect, useEffectEvent, type RefObject } from 'react';

export function useOutsidePress(
  refs: readonly RefObject<HTMLElement | null>[],
  onOutside: () => void,
  active: boolean,
): void {
  const fire = useEffectEvent((target: Node) => {
    if (refs.some((ref) => ref.current?.contains(target))) return;
    onOutside();
  });
  useEffect(() => {
    if (!active) return;
    const onDown = (event: MouseEvent) => {
      if (event.target instanceof Node) fire(event.target);
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [active]);
}
