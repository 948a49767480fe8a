// Whether the page is at rest: no input and no change to its content for a
// while. Ambient motion (the orb's breath, the switch arrows' rings) pauses at
// rest, because with software painting any running animation repaints and
// composites the whole window every frame, whatever it moves; the first input
// or change starts it again where it stopped. The stylesheet reads the
// attribute on the root element, so no component renders on the change.
import { systemClock, type Clock, type TimerHandle } from '../clock';

export const REST_AFTER_MS = 10_000;
export const AT_REST_ATTRIBUTE = 'data-at-rest';

// Pointer moves count, so a user looking at the page with the mouse sees it move.
const INPUT_EVENTS = ['pointerdown', 'pointermove', 'keydown', 'wheel', 'touchstart', 'focusin'] as const;

/**
 * Marks `doc`'s root element with `AT_REST_ATTRIBUTE` once `restAfterMs` pass
 * without input, content change (nodes or text; attributes alone do not
 * count) or the window being shown again, and clears it on the next of these.
 * Returns the function that stops watching and clears the mark.
 */
export function watchPageRest(doc: Document = document, clock: Clock = systemClock, restAfterMs = REST_AFTER_MS) {
  const root = doc.documentElement;
  const view = doc.defaultView;
  let lastActivity = clock.now();
  let timer: TimerHandle | undefined;

  // One timer at a time: activity only moves the time it measures from, and a
  // timer that fires early sets the next one for what is left.
  const check = () => {
    timer = undefined;
    const left = lastActivity + restAfterMs - clock.now();
    if (left > 0) timer = clock.setTimeout(check, left);
    else root.setAttribute(AT_REST_ATTRIBUTE, '');
  };
  const stir = () => {
    lastActivity = clock.now();
    if (root.hasAttribute(AT_REST_ATTRIBUTE)) root.removeAttribute(AT_REST_ATTRIBUTE);
    if (timer === undefined) timer = clock.setTimeout(check, restAfterMs);
  };
  const shown = () => {
    if (!doc.hidden) stir();
  };

  const options = { capture: true, passive: true } as const;
  for (const type of INPUT_EVENTS) view?.addEventListener(type, stir, options);
  doc.addEventListener('visibilitychange', shown);
  const observer = typeof MutationObserver === 'undefined' ? null : new MutationObserver(stir);
  observer?.observe(root, { childList: true, characterData: true, subtree: true });
  stir();

  return () => {
    for (const type of INPUT_EVENTS) view?.removeEventListener(type, stir, options);
    doc.removeEventListener('visibilitychange', shown);
    observer?.disconnect();
    if (timer !== undefined) clock.clearTimeout(timer);
    timer = undefined;
    root.removeAttribute(AT_REST_ATTRIBUTE);
  };
}
