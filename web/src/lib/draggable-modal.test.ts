import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { memoryStorage } from '../test/fakes';
import { useDraggableModal } from './draggable-modal';

const size = { w: window.innerWidth, h: window.innerHeight };
const setViewport = (w: number, h: number) => {
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: w });
  Object.defineProperty(window, 'innerHeight', { configurable: true, value: h });
};

describe('useDraggableModal', () => {
  beforeEach(() => setViewport(1200, 800));
  afterEach(() => setViewport(size.w, size.h));

  it.each([
    ['a stored place off screen is brought back', '{"x":5000,"y":-20}', 600, { x: 1120, y: 0 }],
    ['nothing stored centres it a tenth down', null, 600, { x: 300, y: 80 }],
    ['a narrower default width centres it', null, 400, { x: 400, y: 80 }],
    ['far left keeps 80 px of a 560 px dialog', '{"x":-2000,"y":900}', 600, { x: -480, y: 752 }],
    ['an unreadable value is ignored', '{"x":"a"}', 600, { x: 300, y: 80 }],
    ['a stored place inside is kept', '{"x":40,"y":60}', 600, { x: 40, y: 60 }],
  ])('%s', (_name, stored, width, expected) => {
    const storage = memoryStorage(stored === null ? {} : { modal: stored });
    const { result } = renderHook(() => useDraggableModal('modal', width, storage));
    expect(result.current.position).toEqual(expected);
    expect(JSON.parse(storage.get('modal') ?? 'null')).toEqual(expected);
  });

  it('moves the element while dragging and commits once on release', () => {
    const storage = memoryStorage({ modal: '{"x":100,"y":100}' });
    let renders = 0;
    const { result } = renderHook(() => {
      renders += 1;
      return useDraggableModal('modal', 600, storage);
    });
    const element = document.createElement('div');
    Object.defineProperty(element, 'offsetWidth', { value: 500 });
    result.current.ref.current = element;
    const header = document.createElement('div');
    element.append(header);

    act(() => {
      result.current.onDragStart({ button: 0, clientX: 10, clientY: 10, target: header, preventDefault() {} } as never);
    });
    const before = renders;
    act(() => {
      window.dispatchEvent(new MouseEvent('mousemove', { clientX: 60, clientY: 30 }));
      window.dispatchEvent(new MouseEvent('mousemove', { clientX: 2000, clientY: 40 }));
    });
    expect(renders).toBe(before);
    expect([element.style.left, element.style.top]).toEqual(['1120px', '130px']);
    expect(result.current.position).toEqual({ x: 100, y: 100 });

    act(() => void window.dispatchEvent(new MouseEvent('mouseup')));
    expect(result.current.position).toEqual({ x: 1120, y: 130 });
    expect(storage.get('modal')).toBe('{"x":1120,"y":130}');

    // After release the mouse no longer moves it.
    act(() => void window.dispatchEvent(new MouseEvent('mousemove', { clientX: 0, clientY: 0 })));
    expect(element.style.left).toBe('1120px');
  });

  it('never starts a drag from a button', () => {
    const storage = memoryStorage({ modal: '{"x":100,"y":100}' });
    const { result } = renderHook(() => useDraggableModal('modal', 600, storage));
    const element = document.createElement('div');
    const button = document.createElement('button');
    element.append(button);
    result.current.ref.current = element;
    act(() => {
      result.current.onDragStart({ button: 0, clientX: 0, clientY: 0, target: button, preventDefault() {} } as never);
      window.dispatchEvent(new MouseEvent('mousemove', { clientX: 50, clientY: 50 }));
      window.dispatchEvent(new MouseEvent('mouseup'));
    });
    expect(element.style.left).toBe('');
    expect(result.current.position).toEqual({ x: 100, y: 100 });
  });
});
