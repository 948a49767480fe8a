import { act, render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useStickToBottom } from './stick-to-bottom';

// jsdom lays nothing out: the area's sizes are set by hand, and its scroll
// position is a plain value, as it is between a script's change and the
// scroll event the next frame brings.
function layOut(area: HTMLElement, sizes: { height: number; client: number; top: number }) {
  let top = sizes.top;
  let height = sizes.height;
  Object.defineProperty(area, 'clientHeight', { configurable: true, get: () => sizes.client });
  Object.defineProperty(area, 'scrollHeight', { configurable: true, get: () => height });
  Object.defineProperty(area, 'scrollTop', {
    configurable: true,
    get: () => top,
    set: (value: number) => void (top = Math.max(0, Math.min(value, height - sizes.client))),
  });
  return { grow: (by: number) => void (height += by) };
}

function Feed({ lines }: { readonly lines: readonly string[] }) {
  const { scrollRef, contentRef } = useStickToBottom();
  return (
    <div ref={scrollRef} data-testid="area">
      <div ref={contentRef}>
        {lines.map((line, index) => (
          <p key={index}>{line}</p>
        ))}
      </div>
    </div>
  );
}

async function settle() {
  await act(async () => {
    await Promise.resolve();
  });
}

describe('following the end of the feed', () => {
  it('follows new content while the view is at the end', async () => {
    const view = render(<Feed lines={['one']} />);
    const area = view.getByTestId('area');
    const sizes = layOut(area, { height: 1000, client: 300, top: 700 });
    sizes.grow(200);
    view.rerender(<Feed lines={['one', 'two']} />);
    await settle();
    expect(area.scrollTop).toBe(900);
  });

  it('leaves a view the user moved up where it is, even before its scroll event', async () => {
    const view = render(<Feed lines={['one']} />);
    const area = view.getByTestId('area');
    const sizes = layOut(area, { height: 1000, client: 300, top: 0 });
    view.rerender(<Feed lines={['one', 'two']} />);
    await settle();
    expect(area.scrollTop).toBe(700);

    area.scrollTop = 600;
    sizes.grow(200);
    view.rerender(<Feed lines={['one', 'two', 'three']} />);
    await settle();
    expect(area.scrollTop).toBe(600);

    // Still held once the scroll event has come, while the content goes on growing.
    area.dispatchEvent(new Event('scroll'));
    sizes.grow(200);
    view.rerender(<Feed lines={['one', 'two', 'three', 'four']} />);
    await settle();
    expect(area.scrollTop).toBe(600);
  });
});
