// Whether an element's drawing can be seen: its layer on top, the window
// shown and the element inside the viewport, followed as each changes.
import { act, render } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LayerShownContext, useSeen } from './on-screen';

/** An observer the test drives: `report(false)` says the element left the viewport. */
class DrivenObserver {
  static last: DrivenObserver | null = null;
  observed: Element[] = [];
  constructor(private readonly callback: (entries: Array<{ isIntersecting: boolean }>) => void) {
    DrivenObserver.last = this;
  }
  observe(element: Element) {
    this.observed.push(element);
  }
  disconnect() {
    this.observed = [];
  }
  report(isIntersecting: boolean) {
    act(() => this.callback([{ isIntersecting }]));
  }
}

function Probe() {
  const element = useRef<HTMLDivElement>(null);
  const seen = useSeen(element);
  return <div ref={element} data-seen={String(seen)} />;
}

const seen = () => document.querySelector('[data-seen]')!.getAttribute('data-seen');

function hide(hidden: boolean) {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  act(() => void document.dispatchEvent(new Event('visibilitychange')));
}

beforeEach(() => vi.stubGlobal('IntersectionObserver', DrivenObserver));
afterEach(() => {
  vi.unstubAllGlobals();
  Reflect.deleteProperty(document, 'hidden');
  DrivenObserver.last = null;
});

describe('useSeen', () => {
  it.each<[string, (cover: (covered: boolean) => void) => void, (cover: (covered: boolean) => void) => void]>([
    ['its layer is covered', (cover) => cover(true), (cover) => cover(false)],
    ['the window is hidden', () => hide(true), () => hide(false)],
    ['it is scrolled out of sight', () => DrivenObserver.last!.report(false), () => DrivenObserver.last!.report(true)],
  ])('is false while %s, and true again after', (_label, away, back) => {
    const tree = (covered: boolean) => (
      <LayerShownContext value={!covered}>
        <Probe />
      </LayerShownContext>
    );
    const { rerender } = render(tree(false));
    const cover = (covered: boolean) => rerender(tree(covered));
    expect(seen()).toBe('true');
    away(cover);
    expect(seen()).toBe('false');
    back(cover);
    expect(seen()).toBe('true');
  });

  it('watches the element itself and lets go of it when unmounted', () => {
    const { unmount } = render(<Probe />);
    const observer = DrivenObserver.last!;
    expect(observer.observed).toEqual([document.querySelector('[data-seen]')]);
    unmount();
    expect(observer.observed).toEqual([]);
  });

  it('counts as seen where the page cannot tell, outside any layer', () => {
    vi.stubGlobal('IntersectionObserver', undefined);
    render(<Probe />);
    expect(seen()).toBe('true');
  });
});
