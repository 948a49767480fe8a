// The release that ends a drag would also click whatever lies under it. The browser sends
// that click straight after the release, in the same task; a drop that ends off every element
// sends none, so the guard lasts only until the next task and never takes a later click.
import { systemClock, type Clock } from '../clock';

/** Swallows the click of the release that just ended a drag, if one comes. */
export function swallowReleaseClick(clock: Pick<Clock, 'setTimeout'> = systemClock): void {
  const swallow = (click: Event) => {
    click.stopPropagation();
    click.preventDefault();
  };
  window.addEventListener('click', swallow, { capture: true, once: true });
  clock.setTimeout(() => window.removeEventListener('click', swallow, { capture: true }), 0);
}
